/*{
    "DESCRIPTION": "Lays the top image over the base image in one blend mode, chosen when the scene is built (BLEND_MODE_<mode>, and BLEND_BLACK_OUT for the black-out variant).",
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

// Helpers that several modes share.
float lum(vec3 c) { return dot(c, vec3(0.3, 0.59, 0.11)); }
vec3 clipColor(vec3 c) {
    float l = lum(c);
    float n = min(min(c.r, c.g), c.b);
    float x = max(max(c.r, c.g), c.b);
    if (n < 0.0) c = l + (c - l) * l / max(l - n, 1e-5);
    if (x > 1.0) c = l + (c - l) * (1.0 - l) / max(x - l, 1e-5);
    return c;
}
vec3 setLum(vec3 c, float l) { return clipColor(c + (l - lum(c))); }
float sat(vec3 c) { return max(max(c.r, c.g), c.b) - min(min(c.r, c.g), c.b); }
vec3 setSat(vec3 c, float s) {
    float n = min(min(c.r, c.g), c.b);
    float x = max(max(c.r, c.g), c.b);
    return x > n ? (c - n) * s / (x - n) : vec3(0.0);
}
float burn(float b, float t) {
    if (b >= 1.0) return 1.0;
    if (t <= 0.0) return 0.0;
    return 1.0 - min(1.0, (1.0 - b) / t);
}
float dodge(float b, float t) {
    if (b <= 0.0) return 0.0;
    if (t >= 1.0) return 1.0;
    return min(1.0, b / (1.0 - t));
}
float hardLight(float b, float t) { return t <= 0.5 ? 2.0 * b * t : 1.0 - 2.0 * (1.0 - b) * (1.0 - t); }
float vividLight(float b, float t) { return t <= 0.5 ? burn(b, 2.0 * t) : dodge(b, 2.0 * t - 1.0); }

// Separable and per-pixel modes: the colour of the top over the base at full amount.
#if defined(BLEND_MODE_add)
vec3 blendColor(vec3 b, vec3 t) { return min(b + t, vec3(1.0)); }
#elif defined(BLEND_MODE_alphaBlack)
vec3 blendColor(vec3 b, vec3 t) { return mix(b, t, clamp(lum(t), 0.0, 1.0)); }
#elif defined(BLEND_MODE_burn)
vec3 blendColor(vec3 b, vec3 t) { return max(b + t - 1.0, vec3(0.0)); }
#elif defined(BLEND_MODE_color)
vec3 blendColor(vec3 b, vec3 t) { return setLum(t, lum(b)); }
#elif defined(BLEND_MODE_colorBurn)
vec3 blendColor(vec3 b, vec3 t) { return vec3(burn(b.r, t.r), burn(b.g, t.g), burn(b.b, t.b)); }
#elif defined(BLEND_MODE_colorDodge)
vec3 blendColor(vec3 b, vec3 t) { return vec3(dodge(b.r, t.r), dodge(b.g, t.g), dodge(b.b, t.b)); }
#elif defined(BLEND_MODE_darken)
vec3 blendColor(vec3 b, vec3 t) { return min(b, t); }
#elif defined(BLEND_MODE_darkerColor)
vec3 blendColor(vec3 b, vec3 t) { return lum(t) < lum(b) ? t : b; }
#elif defined(BLEND_MODE_diff)
vec3 blendColor(vec3 b, vec3 t) { return abs(b - t); }
#elif defined(BLEND_MODE_divide)
vec3 blendColor(vec3 b, vec3 t) { return vec3(t.r > 0.0 ? min(b.r / t.r, 1.0) : (b.r > 0.0 ? 1.0 : 0.0), t.g > 0.0 ? min(b.g / t.g, 1.0) : (b.g > 0.0 ? 1.0 : 0.0), t.b > 0.0 ? min(b.b / t.b, 1.0) : (b.b > 0.0 ? 1.0 : 0.0)); }
#elif defined(BLEND_MODE_exclusion)
vec3 blendColor(vec3 b, vec3 t) { return b + t - 2.0 * b * t; }
#elif defined(BLEND_MODE_hardLight)
vec3 blendColor(vec3 b, vec3 t) { return vec3(hardLight(b.r, t.r), hardLight(b.g, t.g), hardLight(b.b, t.b)); }
#elif defined(BLEND_MODE_hardMix)
vec3 blendColor(vec3 b, vec3 t) { return vec3(step(0.5, vividLight(b.r, t.r)), step(0.5, vividLight(b.g, t.g)), step(0.5, vividLight(b.b, t.b))); }
#elif defined(BLEND_MODE_hue)
vec3 blendColor(vec3 b, vec3 t) { return setLum(setSat(t, sat(b)), lum(b)); }
#elif defined(BLEND_MODE_lighten)
vec3 blendColor(vec3 b, vec3 t) { return max(b, t); }
#elif defined(BLEND_MODE_linearLight)
vec3 blendColor(vec3 b, vec3 t) { return clamp(b + 2.0 * t - 1.0, 0.0, 1.0); }
#elif defined(BLEND_MODE_luminosity)
vec3 blendColor(vec3 b, vec3 t) { return setLum(b, lum(t)); }
#elif defined(BLEND_MODE_max)
vec3 blendColor(vec3 b, vec3 t) { return max(b, t); }
#elif defined(BLEND_MODE_mix)
vec3 blendColor(vec3 b, vec3 t) { return t; }
#elif defined(BLEND_MODE_multiply)
vec3 blendColor(vec3 b, vec3 t) { return b * t; }
#elif defined(BLEND_MODE_overlay)
vec3 blendColor(vec3 b, vec3 t) { return vec3(hardLight(t.r, b.r), hardLight(t.g, b.g), hardLight(t.b, b.b)); }
#elif defined(BLEND_MODE_pinLight)
vec3 blendColor(vec3 b, vec3 t) { return mix(min(b, 2.0 * t), max(b, 2.0 * t - 1.0), step(0.5, t)); }
#elif defined(BLEND_MODE_saturationBlend)
vec3 blendColor(vec3 b, vec3 t) { return setLum(setSat(b, sat(t)), lum(b)); }
#elif defined(BLEND_MODE_screen)
vec3 blendColor(vec3 b, vec3 t) { return 1.0 - (1.0 - b) * (1.0 - t); }
#elif defined(BLEND_MODE_softLight)
float softLight(float b, float t) {
    if (t <= 0.5) return b - (1.0 - 2.0 * t) * b * (1.0 - b);
    float d = b <= 0.25 ? ((16.0 * b - 12.0) * b + 4.0) * b : sqrt(b);
    return b + (2.0 * t - 1.0) * (d - b);
}
vec3 blendColor(vec3 b, vec3 t) { return vec3(softLight(b.r, t.r), softLight(b.g, t.g), softLight(b.b, t.b)); }
#elif defined(BLEND_MODE_subtract)
vec3 blendColor(vec3 b, vec3 t) { return max(b - t, vec3(0.0)); }
#elif defined(BLEND_MODE_vividLight)
vec3 blendColor(vec3 b, vec3 t) { return vec3(vividLight(b.r, t.r), vividLight(b.g, t.g), vividLight(b.b, t.b)); }
#endif

// Transitions and geometric mixes: each says where the base and the top are sampled and how much
// of the top shows; the black-out variant is the same.
float inside(vec2 p) { return step(0.0, p.x) * step(p.x, 1.0) * step(0.0, p.y) * step(p.y, 1.0); }
#if defined(BLEND_MODE_brighter)
#define BLEND_TRANSITION
float transition(vec2 uv, float k, inout vec2 bp, inout vec2 tp) {
    return clamp((k * 1.1 - (1.0 - lum(IMG_NORM_PIXEL(topImage, uv).rgb))) / 0.1, 0.0, 1.0);
}
#elif defined(BLEND_MODE_darker)
#define BLEND_TRANSITION
float transition(vec2 uv, float k, inout vec2 bp, inout vec2 tp) {
    return clamp((k * 1.1 - lum(IMG_NORM_PIXEL(topImage, uv).rgb)) / 0.1, 0.0, 1.0);
}
#elif defined(BLEND_MODE_center)
#define BLEND_TRANSITION
float transition(vec2 uv, float k, inout vec2 bp, inout vec2 tp) { return abs(uv.x - 0.5) * 2.0 < k ? 1.0 : 0.0; }
#elif defined(BLEND_MODE_sides)
#define BLEND_TRANSITION
float transition(vec2 uv, float k, inout vec2 bp, inout vec2 tp) {
    return abs(uv.x - 0.5) * 2.0 > 1.0 - k ? 1.0 : 0.0;
}
#elif defined(BLEND_MODE_left)
#define BLEND_TRANSITION
float transition(vec2 uv, float k, inout vec2 bp, inout vec2 tp) { return uv.x < k ? 1.0 : 0.0; }
#elif defined(BLEND_MODE_right)
#define BLEND_TRANSITION
float transition(vec2 uv, float k, inout vec2 bp, inout vec2 tp) { return uv.x > 1.0 - k ? 1.0 : 0.0; }
#elif defined(BLEND_MODE_top)
#define BLEND_TRANSITION
float transition(vec2 uv, float k, inout vec2 bp, inout vec2 tp) { return uv.y > 1.0 - k ? 1.0 : 0.0; }
#elif defined(BLEND_MODE_bottom)
#define BLEND_TRANSITION
float transition(vec2 uv, float k, inout vec2 bp, inout vec2 tp) { return uv.y < k ? 1.0 : 0.0; }
#elif defined(BLEND_MODE_slideDown)
#define BLEND_TRANSITION
float transition(vec2 uv, float k, inout vec2 bp, inout vec2 tp) {
    tp.y = uv.y - (1.0 - k);
    bp.y = uv.y + k;
    return uv.y >= 1.0 - k ? 1.0 : 0.0;
}
#elif defined(BLEND_MODE_slideLeft)
#define BLEND_TRANSITION
float transition(vec2 uv, float k, inout vec2 bp, inout vec2 tp) {
    tp.x = uv.x - (1.0 - k);
    bp.x = uv.x + k;
    return uv.x >= 1.0 - k ? 1.0 : 0.0;
}
#elif defined(BLEND_MODE_slideRight)
#define BLEND_TRANSITION
float transition(vec2 uv, float k, inout vec2 bp, inout vec2 tp) {
    tp.x = uv.x + (1.0 - k);
    bp.x = uv.x - k;
    return uv.x < k ? 1.0 : 0.0;
}
#elif defined(BLEND_MODE_slideUp)
#define BLEND_TRANSITION
float transition(vec2 uv, float k, inout vec2 bp, inout vec2 tp) {
    tp.y = uv.y + (1.0 - k);
    bp.y = uv.y - k;
    return uv.y < k ? 1.0 : 0.0;
}
#elif defined(BLEND_MODE_rotate)
#define BLEND_TRANSITION
float transition(vec2 uv, float k, inout vec2 bp, inout vec2 tp) {
    float angle = (1.0 - k) * 1.5707963;
    mat2 turn = mat2(cos(angle), sin(angle), -sin(angle), cos(angle));
    tp = turn * (uv - 0.5) / max(k, 1e-4) + 0.5;
    return inside(tp);
}
#elif defined(BLEND_MODE_zoomIn)
#define BLEND_TRANSITION
float transition(vec2 uv, float k, inout vec2 bp, inout vec2 tp) {
    tp = (uv - 0.5) / max(k, 1e-4) + 0.5;
    return inside(tp);
}
#elif defined(BLEND_MODE_zoomOut)
#define BLEND_TRANSITION
float transition(vec2 uv, float k, inout vec2 bp, inout vec2 tp) {
    bp = (uv - 0.5) / max(1.0 - k, 1e-4) + 0.5;
    return 1.0 - inside(bp);
}
#endif

#if defined(BLEND_TRANSITION)
void main() {
    vec2 uv = isf_FragNormCoord;
    float k = clamp(dryWet, 0.0, 1.0);
    vec2 bp = uv;
    vec2 tp = uv;
    float show = transition(uv, k, bp, tp);
    vec4 base = IMG_NORM_PIXEL(inputImage, bp);
    vec4 top = IMG_NORM_PIXEL(topImage, tp);
    float w = show * max(top.a, alphaFloor);
    gl_FragColor = vec4(mix(base.rgb, top.rgb, w), w + base.a * (1.0 - w));
}
#elif defined(BLEND_MODE_opticalFlow)
vec2 flow(vec2 uv, vec2 px) {
    float dx = lum(IMG_NORM_PIXEL(topImage, uv + vec2(px.x, 0.0)).rgb) - lum(IMG_NORM_PIXEL(topImage, uv - vec2(px.x, 0.0)).rgb)
             - lum(IMG_NORM_PIXEL(inputImage, uv + vec2(px.x, 0.0)).rgb) + lum(IMG_NORM_PIXEL(inputImage, uv - vec2(px.x, 0.0)).rgb);
    float dy = lum(IMG_NORM_PIXEL(topImage, uv + vec2(0.0, px.y)).rgb) - lum(IMG_NORM_PIXEL(topImage, uv - vec2(0.0, px.y)).rgb)
             - lum(IMG_NORM_PIXEL(inputImage, uv + vec2(0.0, px.y)).rgb) + lum(IMG_NORM_PIXEL(inputImage, uv - vec2(0.0, px.y)).rgb);
    return vec2(dx, dy) * 0.05;
}
void main() {
    vec2 uv = isf_FragNormCoord;
    float k = clamp(dryWet, 0.0, 1.0);
    // Each image is pushed along the luminance slope between the two and the pair crossfades,
    // so shapes appear to travel from one picture into the other.
    vec2 d = flow(uv, 1.0 / max(RENDERSIZE, vec2(1.0)));
    vec4 base = IMG_NORM_PIXEL(inputImage, uv + d * k);
    vec4 top = IMG_NORM_PIXEL(topImage, uv - d * (1.0 - k));
    float w = k * max(top.a, alphaFloor);
    gl_FragColor = vec4(mix(base.rgb, top.rgb, w), w + base.a * (1.0 - w));
}
#else
// A black-out variant shows the top alone at full amount: from the base at 0, through the full
// blend at 0.5, to the top at 1; its plain mix is the crossfade itself.
void main() {
    vec2 uv = isf_FragNormCoord;
    vec4 base = IMG_NORM_PIXEL(inputImage, uv);
    vec4 top = IMG_NORM_PIXEL(topImage, uv);
    float k = clamp(dryWet, 0.0, 1.0) * max(top.a, alphaFloor);
    vec3 blended = clamp(blendColor(base.rgb, top.rgb), 0.0, 1.0);
#if defined(BLEND_BLACK_OUT) && !defined(BLEND_MODE_mix)
    gl_FragColor = vec4(mix(mix(base.rgb, top.rgb, k), blended, 4.0 * k * (1.0 - k)), k + base.a * (1.0 - k));
#else
    gl_FragColor = vec4(mix(base.rgb, blended, k), k + base.a * (1.0 - k));
#endif
}
#endif
