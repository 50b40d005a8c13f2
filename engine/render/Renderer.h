// Collects the triangles of one frame and submits them through SDL_RenderGeometry, batching consecutive
// draws that share texture, blend mode and clip rectangle into one call. Geometry wholly outside the
// picture or the current clip is left out, and geometry partly outside it is cut to it, so that
// off-screen area costs nothing to rasterise. On SDL's software renderer a quad tinted with one colour
// and large for its texture is drawn untinted from a tinted copy of the texture, a plain copy for SDL.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/base/Rect.h"
#include "engine/base/Size.h"
#include "engine/render/ClipGeometry.h"
#include "engine/render/FrameStats.h"
#include "engine/render/TintedTextures.h"
#include "engine/render/Vertex.h"

struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Vertex;

namespace eng {

class Node;
class Texture;

class Renderer {
public:
    // sdlRenderer may be null: batches are built and counted but nothing is submitted (benchmarks,
    // tests of batching, bare headless stepping).
    explicit Renderer(SDL_Renderer* sdlRenderer);
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Design units → pixels: p_pixel = p_design * scale + offset, with y flipped (pixel origin top-left).
    // picturePixels is the size of the picture that the offset places inside bars: nothing is drawn
    // outside it, so the bars of a window resized to another shape stay black. Zero size: no bars, and
    // nothing is culled but by clip rectangles.
    void setViewport(float scale, Vec2 offsetPixels, float framePixelHeight, Size picturePixels = {});
    float getViewportScale() const { return scale_; }

    // One whole frame: clears the target to black and draws the tree under root, then the overlay's
    // (null draws nothing).
    FrameStats drawFrame(Node* root, Node* overlay = nullptr);

    void beginFrame();
    // Flushes what is left and returns the frame's counts.
    FrameStats endFrame();
    const FrameStats& getFrameStats() const { return stats_; }
    // Frames ended so far, so that a reader of the target knows whether its copy is current.
    std::uint64_t getFramesEnded() const { return framesEnded_; }

    // Triangles in design-space world coordinates; texture may be null for untextured colour.
    void drawTriangles(Texture* texture, BlendMode blend, const Vertex* vertices, std::size_t vertexCount,
                       const int* indices, std::size_t indexCount);
    // A quad as corners bottom-left, bottom-right, top-left, top-right.
    void drawQuad(Texture* texture, BlendMode blend, const Vertex corners[4]);

    // Clip rectangles in design-space world coordinates; nested clips intersect.
    void pushClip(const Rect& worldRect);
    void popClip();

    SDL_Renderer* getSDLRenderer() const { return sdl_; }

    // For benchmarks and tests: while set, every flushed batch's pixel-space vertices and indices are
    // appended here too (indices renumbered to follow on), so one frame's triangles can be replayed.
    void setCapture(std::vector<SDL_Vertex>* vertices, std::vector<int>* indices) {
        captureVertices_ = vertices;
        captureIndices_ = indices;
    }

private:
    struct PixelRect {
        int x = 0, y = 0, w = 0, h = 0;
        bool operator==(const PixelRect&) const = default;
    };

    // Starts a new batch when the draw's state differs from the open one or it has no room for the
    // draw, and makes room for it.
    void prepareBatch(Texture* texture, BlendMode blend, std::size_t vertexCount, std::size_t indexCount);
    // Grows the open batch's buffers to hold that much more.
    void reserve(std::size_t vertexCount, std::size_t indexCount);
    void flush();
    // Hands the open batch to SDL (counting it when there is nothing to hand it to).
    void submit();
    // One SDL call drawing the open batch's triangles listed from one index to another (none: no call).
    void submitRange(SDL_Texture* texture, std::size_t fromIndex, std::size_t toIndex);
    // The tinted copy of the batch's texture to draw the quad whose indices start here from, when
    // they make a quad as appendQuad lays one out, its corners share a colour other than white and it
    // is large on screen for its texture; else null.
    SDL_Texture* tintedQuadTexture(std::size_t index);
    SDL_Vertex toPixels(const Vertex& v) const;
    // The area drawing can reach now; false when nothing bounds it.
    bool currentBounds(ClipBounds& bounds) const;
    // Appends the part of a triangle inside the bounds as a fan of triangles.
    void appendClippedTriangle(const SDL_Vertex& a, const SDL_Vertex& b, const SDL_Vertex& c,
                               const ClipBounds& bounds);
    // Appends a quad that needs no clipping, as two triangles sharing an edge where SDL allows.
    void appendQuad(const SDL_Vertex corners[4]);

    SDL_Renderer* sdl_;
    bool softwareQuads_ = false;
    float scale_ = 1;
    Vec2 offset_;
    float frameHeight_ = 0;
    FrameStats stats_;
    std::uint64_t framesEnded_ = 0;

    // The open batch: its state and its triangles, in pixels. The buffers keep their capacity between
    // frames so that a steady scene allocates nothing per frame.
    Texture* batchTexture_ = nullptr;
    BlendMode batchBlend_ = BlendMode::Normal;
    std::vector<SDL_Vertex> vertices_;
    std::vector<int> indices_;
    std::size_t vertexCount_ = 0;
    std::size_t indexCount_ = 0;

    // Clip stack in pixels; the top is the current clip. An empty clip rectangle hides everything.
    // With bars, its bottom is the picture's own rectangle, which every frame starts with.
    std::vector<PixelRect> clips_;
    bool hasBars_ = false;
    bool hasPicture_ = false;
    PixelRect picture_;
    // Per-vertex outcodes of the mesh being drawn, kept for their capacity.
    std::vector<unsigned> outcodes_;
    bool batchClipped_ = false;
    PixelRect batchClip_;
    // What the SDL renderer was last told, to skip redundant state calls.
    bool appliedClipped_ = false;
    PixelRect appliedClip_;
    TintedTextures tints_;
    std::vector<SDL_Vertex>* captureVertices_ = nullptr;
    std::vector<int>* captureIndices_ = nullptr;
};

}  // namespace eng
