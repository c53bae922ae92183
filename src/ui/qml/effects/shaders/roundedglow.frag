#version 440
// A glow around a rounded rectangle: full strength at the rectangle's edge, fading
// smoothly to nothing at the item's border. relativeSize is the width of the fade
// (glow radius plus both corners) as a fraction of the item's width and height.
layout(location = 0) in vec2 qt_TexCoord0;
layout(location = 0) out vec4 fragColor;
layout(std140, binding = 0) uniform buf {
    mat4 qt_Matrix;
    float qt_Opacity;
    float relativeSizeX;
    float relativeSizeY;
    vec4 color;
};

void main() {
    vec2 fromBorder = 0.5 - abs(0.5 - qt_TexCoord0);
    float alpha = smoothstep(0.0, relativeSizeX, fromBorder.x) * smoothstep(0.0, relativeSizeY, fromBorder.y);
    fragColor = color * (alpha * alpha * qt_Opacity);
}
