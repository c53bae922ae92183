#version 440
// The shadow a rounded rectangle casts: its shape convolved with a Gaussian of the
// given deviation, computed directly (exact across the rows, a few samples down the
// columns) instead of blurring rendered pixels. The rectangle sits in the middle of
// the item with `margin` pixels of room on every side.
layout(location = 0) in vec2 qt_TexCoord0;
layout(location = 0) out vec4 fragColor;
layout(std140, binding = 0) uniform buf {
    mat4 qt_Matrix;
    float qt_Opacity;
    vec2 boxSize;
    float margin;
    float deviation;
    float cornerRadius;
    vec4 color;
};

const float pi = 3.14159265;

float gaussian(float x, float sigma) {
    return exp(-(x * x) / (2.0 * sigma * sigma)) / (sqrt(2.0 * pi) * sigma);
}

// A close approximation of the error function, good to about 5e-4.
vec2 erfApprox(vec2 x) {
    vec2 s = sign(x);
    vec2 a = abs(x);
    x = 1.0 + (0.278393 + (0.230389 + 0.078108 * (a * a)) * a) * a;
    x *= x;
    return s - s / (x * x);
}

// The blurred coverage of one row of the rounded rectangle, at height y from its centre.
float rowCoverage(float x, float y, float sigma, float corner, vec2 halfSize) {
    float delta = min(halfSize.y - corner - abs(y), 0.0);
    float curved = halfSize.x - corner + sqrt(max(0.0, corner * corner - delta * delta));
    vec2 integral = 0.5 + 0.5 * erfApprox((x + vec2(-curved, curved)) * (sqrt(0.5) / sigma));
    return integral.y - integral.x;
}

void main() {
    vec2 halfSize = 0.5 * boxSize;
    vec2 point = qt_TexCoord0 * (boxSize + 2.0 * margin) - margin - halfSize;
    float sigma = max(deviation, 0.001);
    float corner = min(cornerRadius, min(halfSize.x, halfSize.y));

    // Only rows within three deviations of this point contribute.
    float low = point.y - halfSize.y;
    float high = point.y + halfSize.y;
    float start = clamp(-3.0 * sigma, low, high);
    float end = clamp(3.0 * sigma, low, high);
    const int samples = 6;
    float stepY = (end - start) / float(samples);
    float y = start + stepY * 0.5;
    float coverage = 0.0;
    for (int i = 0; i < samples; ++i) {
        coverage += rowCoverage(point.x, point.y - y, sigma, corner, halfSize) * gaussian(y, sigma) * stepY;
        y += stepY;
    }
    fragColor = color * (coverage * qt_Opacity);
}
