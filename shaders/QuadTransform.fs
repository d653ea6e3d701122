/*{
    "DESCRIPTION": "Rotates (degrees clockwise), mirrors and crops the input over the full frame: the window [fitU0, fitU1] x [fitV0, fitV1] of the input, y down, fills the output.",
    "CREDIT": "Quillora",
    "ISFVSN": "2",
    "CATEGORIES": ["Utility"],
    "INPUTS": [
        {"NAME": "inputImage", "TYPE": "image"},
        {"NAME": "rotation", "TYPE": "float", "DEFAULT": 0.0, "MIN": -360.0, "MAX": 360.0},
        {"NAME": "mirrorH", "TYPE": "float", "DEFAULT": 0.0, "MIN": 0.0, "MAX": 1.0},
        {"NAME": "mirrorV", "TYPE": "float", "DEFAULT": 0.0, "MIN": 0.0, "MAX": 1.0},
        {"NAME": "fitU0", "TYPE": "float", "DEFAULT": 0.0, "MIN": -2.0, "MAX": 2.0},
        {"NAME": "fitU1", "TYPE": "float", "DEFAULT": 1.0, "MIN": -2.0, "MAX": 2.0},
        {"NAME": "fitV0", "TYPE": "float", "DEFAULT": 0.0, "MIN": -2.0, "MAX": 2.0},
        {"NAME": "fitV1", "TYPE": "float", "DEFAULT": 1.0, "MIN": -2.0, "MAX": 2.0}
    ]
}*/

void main() {
    // Output position, y down.
    vec2 p = vec2(isf_FragNormCoord.x, 1.0 - isf_FragNormCoord.y);
    // The content turned clockwise on screen: sample where the inverse turn lands.
    float angle = radians(rotation);
    vec2 d = p - 0.5;
    float s = sin(angle);
    float c = cos(angle);
    vec2 q = vec2(d.x * c + d.y * s, -d.x * s + d.y * c) + 0.5;
    if (mirrorH > 0.5) q.x = 1.0 - q.x;
    if (mirrorV > 0.5) q.y = 1.0 - q.y;
    vec2 uv = vec2(mix(fitU0, fitU1, q.x), mix(fitV0, fitV1, q.y));
    if (uv.x < 0.0 || uv.x > 1.0 || uv.y < 0.0 || uv.y > 1.0) {
        gl_FragColor = vec4(0.0);
        return;
    }
    gl_FragColor = IMG_NORM_PIXEL(inputImage, vec2(uv.x, 1.0 - uv.y));
}
