#pragma once

#include <cstddef>
#include <cstdint>

// The caps that counts and sizes read from files, the clipboard or the network may reach.
// Readers clamp or refuse beyond them (a refusal is a DecodingError with its coding path);
// every stored form states its caps here, so one place says what a document may hold.
namespace quillora::limits {

// Whole documents and their parts.
inline constexpr std::size_t maximumDocumentBytes = 256u * 1024u * 1024u;
inline constexpr std::size_t maximumStringBytes = 32u * 1024u * 1024u;
// Nesting of arrays and objects in any JSON text we read.
inline constexpr std::size_t maximumJSONNestingDepth = 512;
// Lists inside one stored object (layers, items, steps, slots...) unless a tighter cap below.
inline constexpr std::size_t maximumListLength = 100'000;

// Chains, tracks and their walks.
inline constexpr int maximumChainNesting = 32;
// Effect slots in one list of a chain or a track (main, pre- and post-feedback, locked, frozen).
inline constexpr std::size_t maximumChainEffects = 4096;
// Stored macros of one chain or track; only the first few are ever enabled.
inline constexpr std::size_t maximumChainMacros = 64;
// One effect slot pasted or downloaded as text.
inline constexpr std::size_t maximumPastedEffectBytes = 16u * 1024u * 1024u;
// 3-D objects of one chain.
inline constexpr std::size_t maximumChainObjects = 4096;
// Entries of one keyed table of a chain (a snapshot's states, exposed parameters).
inline constexpr std::size_t maximumChainMappings = 100'000;
// Chains in one track.
inline constexpr std::size_t maximumTrackChains = 4096;
// Tracks of one project, and the chains it embeds as renderers.
inline constexpr std::size_t maximumProjectTracks = 4096;
inline constexpr std::size_t maximumProjectEmbeddedChains = 4096;
// OSC addresses and Art-Net channels whose input scaling a project stores.
inline constexpr std::size_t maximumProjectInputScales = 100'000;
// A track pasted or dropped as JSON text (its chains' nesting is capped by maximumChainNesting).
inline constexpr std::size_t maximumPastedTrackBytes = 64u * 1024u * 1024u;
// A chain pasted or downloaded as one payload (a saved chain preset, a dragged chain).
inline constexpr std::size_t maximumChainPayloadBytes = 16u * 1024u * 1024u;

// Values and modulators.
inline constexpr std::int64_t maximumDelayFrames = 65536;
inline constexpr std::size_t maximumCombineLayers = 64;
inline constexpr std::size_t maximumSequencerSteps = 256;
inline constexpr std::size_t maximumLoopRecorderFrames = 1u << 20;
inline constexpr double maximumTransferCurveCoordinate = 1.0e6;
inline constexpr std::size_t maximumPlaylistItems = 100'000;
// Global macros of a project (the other global modulation lists have tighter caps of their own).
inline constexpr std::size_t maximumGlobalMacros = 128;
// Names carried by the older-key copies of the global macros; a longer name is left out of them.
inline constexpr std::size_t maximumLegacyMacroNameBytes = 1024;

// Settings.
inline constexpr std::size_t maximumDefaultsFileBytes = 64u * 1024u * 1024u;

// Shaders: texture memory that one shader's passes and imported images may take together.
inline constexpr std::uint64_t maximumShaderTextureBytes = 1024ull * 1024ull * 1024ull;
// A shader source file read for a project's embedded backup or compared with one.
inline constexpr std::size_t maximumShaderSourceBytes = 8u * 1024u * 1024u;
// The metadata sidecar of a user shader file.
inline constexpr std::size_t maximumShaderSidecarBytes = 1024u * 1024u;
// Category names of one shader record.
inline constexpr std::size_t maximumShaderCategories = 1024;
// Parameters of one shader effect.
inline constexpr std::size_t maximumShaderParameters = 4096;

// Projection surface: quads of one surface, masks of one quad, points of one mask, tracks of one quad.
inline constexpr std::size_t maximumProjectionQuads = 1024;
inline constexpr std::size_t maximumQuadMasks = 1024;
inline constexpr std::size_t maximumMaskPoints = 65536;
inline constexpr std::size_t maximumQuadAssignedTracks = 4096;

}  // namespace quillora::limits
