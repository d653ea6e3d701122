/*{
    "DESCRIPTION": "Places an image in the frame: scale, offset and rotation around the centre.",
    "CREDIT": "Quillora",
    "ISFVSN": "2",
    "CATEGORIES": ["Utility"],
    "INPUTS": [
        {"NAME": "inputImage", "TYPE": "image"},
        {"NAME": "scale", "TYPE": "float", "DEFAULT": 1.0, "MIN": 0.0, "MAX": 4.0},
        {"NAME": "offset", "TYPE": "point2D", "DEFAULT": [0.0, 0.0], "MIN": [-1.0, -1.0], "MAX": [1.0, 1.0]},
        {"NAME": "rotation", "TYPE": "float", "DEFAULT": 0.0, "MIN": -180.0, "MAX": 180.0}
    ]
}*/

void main() {
    vec2 centred = isf_FragNormCoord - vec2(0.5) - offset;
    float angle = radians(rotation);
    mat2 turn = mat2(cos(angle), -sin(angle), sin(angle), cos(angle));
    vec2 source = turn * centred / max(scale, 1e-4) + vec2(0.5);
    if (any(lessThan(source, vec2(0.0))) || any(greaterThan(source, vec2(1.0)))) {
        gl_FragColor = vec4(0.0);
    } else {
        gl_FragColor = IMG_NORM_PIXEL(inputImage, source);
    }
}
