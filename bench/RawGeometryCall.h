// The floor a drawn frame is measured against: the frame's triangles, captured once from the
// renderer, drawn by a single raw SDL_RenderGeometry call after the same clear.
#pragma once

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include "engine/view/HeadlessView.h"

// Waits until the frame is in the target: OpenGL draws after the calls return, so a frame is timed
// to the point where its pixels could be read. Reading one pixel costs the software path nothing.
inline void FinishFrame(SDL_Renderer* sdl) {
    std::uint32_t pixel = 0;
    const SDL_Rect one{0, 0, 1, 1};
    SDL_RenderReadPixels(sdl, &one, SDL_PIXELFORMAT_RGBA32, &pixel, 4);
    benchmark::DoNotOptimize(pixel);
}

// Draws the scene's captured triangles with the texture (none: untextured) once per iteration.
inline void RunRawGeometryCall(benchmark::State& state, eng::HeadlessView& view, eng::Scene* scene,
                               eng::Texture* texture) {
    std::vector<SDL_Vertex> vertices;
    std::vector<int> indices;
    eng::Renderer& renderer = view.getRenderer();
    renderer.setCapture(&vertices, &indices);
    view.render(scene);
    renderer.setCapture(nullptr, nullptr);
    SDL_Renderer* sdl = renderer.getSDLRenderer();
    SDL_Texture* sdlTexture = texture ? texture->getSDLTexture(sdl) : nullptr;
    if (sdlTexture) SDL_SetTextureBlendMode(sdlTexture, SDL_BLENDMODE_BLEND);
    for (auto _ : state) {
        SDL_SetRenderDrawBlendMode(sdl, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(sdl, 0, 0, 0, 255);
        SDL_RenderClear(sdl);
        SDL_RenderGeometry(sdl, sdlTexture, vertices.data(), static_cast<int>(vertices.size()),
                           indices.data(), static_cast<int>(indices.size()));
        SDL_RenderPresent(sdl);
        FinishFrame(sdl);
    }
    state.counters["triangles"] = static_cast<double>(indices.size() / 3);
}
