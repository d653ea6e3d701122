/*{
    "DESCRIPTION": "Makes the inside of a four-cornered quad (absolute positions in 0..1, y down) transparent and leaves the rest of the input unchanged.",
    "CREDIT": "Quillora",
    "ISFVSN": "2",
    "CATEGORIES": ["Utility"],
    "INPUTS": [
        {"NAME": "inputImage", "TYPE": "image"},
        {"NAME": "tlX", "TYPE": "float", "DEFAULT": 0.0, "MIN": -1.0, "MAX": 2.0},
        {"NAME": "tlY", "TYPE": "float", "DEFAULT": 0.0, "MIN": -1.0, "MAX": 2.0},
        {"NAME": "trX", "TYPE": "float", "DEFAULT": 0.0, "MIN": -1.0, "MAX": 2.0},
        {"NAME": "trY", "TYPE": "float", "DEFAULT": 0.0, "MIN": -1.0, "MAX": 2.0},
        {"NAME": "brX", "TYPE": "float", "DEFAULT": 0.0, "MIN": -1.0, "MAX": 2.0},
        {"NAME": "brY", "TYPE": "float", "DEFAULT": 0.0, "MIN": -1.0, "MAX": 2.0},
        {"NAME": "blX", "TYPE": "float", "DEFAULT": 0.0, "MIN": -1.0, "MAX": 2.0},
        {"NAME": "blY", "TYPE": "float", "DEFAULT": 0.0, "MIN": -1.0, "MAX": 2.0}
    ]
}*/

float side(vec2 a, vec2 b, vec2 p) { return (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x); }

void main() {
    vec2 p = vec2(isf_FragNormCoord.x, 1.0 - isf_FragNormCoord.y);
    vec2 a = vec2(tlX, tlY);
    vec2 b = vec2(trX, trY);
    vec2 c = vec2(brX, brY);
    vec2 d = vec2(blX, blY);
    // Inside when on the same side of all four edges (either winding); a degenerate quad has no inside.
    float s1 = side(a, b, p);
    float s2 = side(b, c, p);
    float s3 = side(c, d, p);
    float s4 = side(d, a, p);
    bool inside = (s1 > 0.0 && s2 > 0.0 && s3 > 0.0 && s4 > 0.0) || (s1 < 0.0 && s2 < 0.0 && s3 < 0.0 && s4 < 0.0);
    gl_FragColor = inside ? vec4(0.0) : IMG_THIS_NORM_PIXEL(inputImage);
}
