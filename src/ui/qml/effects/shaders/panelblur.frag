#version 440
// One pass of a Gaussian blur (41 taps along texelStep), with the result clipped to a
// rectangle of the item's size with rounded corners (no clipping when cornerRadius is
// 0). Two passes, across and then down, make the full blur.
layout(location = 0) in vec2 qt_TexCoord0;
layout(location = 0) out vec4 fragColor;
layout(std140, binding = 0) uniform buf {
    mat4 qt_Matrix;
    float qt_Opacity;
    vec2 texelStep;
    float deviation;
    float cornerRadius;
    vec2 itemSize;
};
layout(binding = 1) uniform sampler2D source;

const int kernelRadius = 20;

void main() {
    vec4 sum = vec4(0.0);
    float total = 0.0;
    for (int i = -kernelRadius; i <= kernelRadius; ++i) {
        float weight = exp(-float(i * i) / (2.0 * deviation * deviation));
        sum += weight * texture(source, qt_TexCoord0 + float(i) * texelStep);
        total += weight;
    }
    // Signed distance to the rounded rectangle's edge, for an antialiased clip.
    vec2 halfSize = 0.5 * itemSize;
    vec2 p = abs(qt_TexCoord0 * itemSize - halfSize) - (halfSize - cornerRadius);
    float distance = length(max(p, 0.0)) + min(max(p.x, p.y), 0.0) - cornerRadius;
    float coverage = clamp(0.5 - distance, 0.0, 1.0);
    fragColor = sum / total * (coverage * qt_Opacity);
}
