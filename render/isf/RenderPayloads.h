#pragma once

namespace quillora {

// Registers the render library's renderer payload readers (shader slots) and connects the chain
// render to the track render for previewed tracks. Called once at start-up by the application and
// by tests before they read effect slots; later calls change nothing.
void registerRenderPayloads();

}  // namespace quillora
