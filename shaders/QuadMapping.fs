/*{
    "DESCRIPTION": "Warps the input into a four-cornered quad. Each input is a corner's offset from its place in the unit square, y down; all zero shows the input unchanged.",
    "CREDIT": "Quillora",
    "ISFVSN": "2",
    "CATEGORIES": ["Utility"],
    "INPUTS": [
        {"NAME": "inputImage", "TYPE": "image"},
        {"NAME": "topLeftX", "TYPE": "float", "DEFAULT": 0.0, "MIN": -1.0, "MAX": 1.0},
        {"NAME": "topLeftY", "TYPE": "float", "DEFAULT": 0.0, "MIN": -1.0, "MAX": 1.0},
        {"NAME": "topRightX", "TYPE": "float", "DEFAULT": 0.0, "MIN": -1.0, "MAX": 1.0},
        {"NAME": "topRightY", "TYPE": "float", "DEFAULT": 0.0, "MIN": -1.0, "MAX": 1.0},
        {"NAME": "bottomRightX", "TYPE": "float", "DEFAULT": 0.0, "MIN": -1.0, "MAX": 1.0},
        {"NAME": "bottomRightY", "TYPE": "float", "DEFAULT": 0.0, "MIN": -1.0, "MAX": 1.0},
        {"NAME": "bottomLeftX", "TYPE": "float", "DEFAULT": 0.0, "MIN": -1.0, "MAX": 1.0},
        {"NAME": "bottomLeftY", "TYPE": "float", "DEFAULT": 0.0, "MIN": -1.0, "MAX": 1.0}
    ]
}*/

float cross2(vec2 a, vec2 b) { return a.x * b.y - a.y * b.x; }

void main() {
    // Corners in 0..1 with y down: top-left a, top-right b, bottom-right c, bottom-left d.
    vec2 a = vec2(topLeftX, topLeftY);
    vec2 b = vec2(1.0 + topRightX, topRightY);
    vec2 c = vec2(1.0 + bottomRightX, 1.0 + bottomRightY);
    vec2 d = vec2(bottomLeftX, 1.0 + bottomLeftY);
    vec2 p = vec2(isf_FragNormCoord.x, 1.0 - isf_FragNormCoord.y);

    // Find (u, v) with a + u(b-a) + v(d-a) + uv(a-b+c-d) = p: a quadratic in u.
    vec2 e = b - a;
    vec2 f = d - a;
    vec2 g = a - b + c - d;
    vec2 h = p - a;
    float qa = cross2(e, g);
    float qb = cross2(e, f) - cross2(h, g);
    float qc = -cross2(h, f);
    float u = -1.0;
    if (abs(qa) < 1e-6) {
        if (abs(qb) > 1e-9) u = -qc / qb;
    } else {
        float disc = qb * qb - 4.0 * qa * qc;
        if (disc >= 0.0) {
            float root = sqrt(disc);
            float u1 = (-qb + root) / (2.0 * qa);
            float u2 = (-qb - root) / (2.0 * qa);
            u = (u1 >= 0.0 && u1 <= 1.0) ? u1 : u2;
        }
    }
    vec2 side = f + u * g;
    float v = abs(side.x) > abs(side.y) ? (h.x - u * e.x) / side.x : (h.y - u * e.y) / side.y;

    if (u < 0.0 || u > 1.0 || v < 0.0 || v > 1.0) {
        gl_FragColor = vec4(0.0);
    } else {
        gl_FragColor = IMG_NORM_PIXEL(inputImage, vec2(u, 1.0 - v));
    }
}
