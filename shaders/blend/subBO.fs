/*{
    "DESCRIPTION": "The top taken from the base. Black-out: from the base through the full blend at half amount to the top alone.",
    "CREDIT": "Quillora (GPL-3.0-or-later)",
    "ISFVSN": "2",
    "CATEGORIES": ["Blend"],
    "INPUTS": [
        {"NAME": "inputImage", "TYPE": "image", "LABEL": "Base"},
        {"NAME": "topImage", "TYPE": "image", "LABEL": "Top"},
        {"NAME": "dryWet", "TYPE": "float", "DEFAULT": 1.0, "MIN": 0.0, "MAX": 1.0, "LABEL": "Amount"},
        {"NAME": "alphaFloor", "TYPE": "float", "DEFAULT": 1.0, "MIN": 0.0, "MAX": 1.0, "LABEL": "Alpha Floor"}
    ]
}*/

vec3 blendColor(vec3 b, vec3 t) { return max(b - t, vec3(0.0)); }

void main() {
    vec2 uv = isf_FragNormCoord;
    vec4 base = IMG_NORM_PIXEL(inputImage, uv);
    vec4 top = IMG_NORM_PIXEL(topImage, uv);
    float k = clamp(dryWet, 0.0, 1.0) * max(top.a, alphaFloor);
    vec3 blended = clamp(blendColor(base.rgb, top.rgb), 0.0, 1.0);
    gl_FragColor = vec4(mix(mix(base.rgb, top.rgb, k), blended, 4.0 * k * (1.0 - k)), k + base.a * (1.0 - k));
}
