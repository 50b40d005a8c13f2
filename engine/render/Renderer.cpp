#include "engine/render/Renderer.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "engine/render/Texture.h"

#include "engine/scene/Node.h"
namespace eng {

namespace {

constexpr SDL_Color kWhite{255, 255, 255, 255};
// A quad's two triangles over its corners bottom-left, bottom-right, top-left, top-right.
constexpr int kQuadIndices[6] = {0, 1, 2, 2, 1, 3};
// Pixels on screen, at least and per texel of the texture, from which a tinted quad is drawn from a
// tinted copy on the software renderer.
constexpr float kMinTintedArea = 128 * 128;
constexpr float kTintedAreaPerTexel = 4;

SDL_BlendMode toSDL(BlendMode blend) {
    return blend == BlendMode::Additive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND;
}

// An upright rectangle on screen whose texture runs across it turned by 90° (corners bottom-left,
// bottom-right, top-left, top-right).
bool turnedOnScreen(const SDL_Vertex* v) {
    const bool bottomHorizontal = v[0].position.y == v[1].position.y && v[0].position.x == v[2].position.x;
    const bool bottomVertical = v[0].position.x == v[1].position.x && v[0].position.y == v[2].position.y;
    if (bottomHorizontal) return v[0].tex_coord.y != v[1].tex_coord.y;
    if (bottomVertical) return v[0].tex_coord.x != v[1].tex_coord.x;
    return false;
}

}  // namespace

Renderer::Renderer(SDL_Renderer* sdlRenderer) : sdl_(sdlRenderer) {
    SDL_RendererInfo info;
    softwareQuads_ = sdl_ && SDL_GetRendererInfo(sdl_, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE);
    vertices_.resize(4096);
    indices_.resize(6144);
}

Renderer::~Renderer() = default;

void Renderer::setViewport(float scale, Vec2 offsetPixels, float framePixelHeight, Size picturePixels) {
    scale_ = scale;
    offset_ = offsetPixels;
    frameHeight_ = framePixelHeight;
    hasPicture_ = picturePixels.width > 0 && picturePixels.height > 0;
    // Without bars the target's own edges clip, and batches stay unclipped.
    hasBars_ = hasPicture_ && (offsetPixels.x > 0 || offsetPixels.y > 0);
    if (!hasPicture_) return;
    const int left = static_cast<int>(std::lround(offsetPixels.x));
    const int top = static_cast<int>(std::lround(framePixelHeight - offsetPixels.y - picturePixels.height));
    picture_ = {left, top, static_cast<int>(std::lround(offsetPixels.x + picturePixels.width)) - left,
                static_cast<int>(std::lround(framePixelHeight - offsetPixels.y)) - top};
}

FrameStats Renderer::drawFrame(Node* root, Node* overlay) {
    if (sdl_) {
        SDL_RenderSetClipRect(sdl_, nullptr);
        SDL_SetRenderDrawBlendMode(sdl_, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(sdl_, 0, 0, 0, 255);
        SDL_RenderClear(sdl_);
    }
    beginFrame();
    if (root) root->visit(*this, AffineTransform::identity());
    if (overlay) overlay->visit(*this, AffineTransform::identity());
    return endFrame();
}

void Renderer::beginFrame() {
    stats_ = {};
    vertexCount_ = 0;
    indexCount_ = 0;
    batchTexture_ = nullptr;
    batchBlend_ = BlendMode::Normal;
    batchClipped_ = false;
    clips_.clear();
    if (hasBars_) clips_.push_back(picture_);
}

FrameStats Renderer::endFrame() {
    flush();
    ++framesEnded_;
    tints_.endFrame();
    clips_.clear();
    if (sdl_ && appliedClipped_) {
        SDL_RenderSetClipRect(sdl_, nullptr);
        appliedClipped_ = false;
    }
    return stats_;
}

inline void Renderer::prepareBatch(Texture* texture, BlendMode blend, std::size_t vertexCount,
                                   std::size_t indexCount) {
    const bool clipped = !clips_.empty();
    if (vertexCount_ != 0 && texture == batchTexture_ && blend == batchBlend_ && !clipped && !batchClipped_) {
        reserve(vertexCount, indexCount);
        return;
    }
    if (vertexCount_ != 0 && (texture != batchTexture_ || blend != batchBlend_ || clipped != batchClipped_ ||
                              (clipped && !(clips_.back() == batchClip_))))
        flush();
    batchTexture_ = texture;
    batchBlend_ = blend;
    batchClipped_ = clipped;
    if (clipped) batchClip_ = clips_.back();
    reserve(vertexCount, indexCount);
}

inline void Renderer::reserve(std::size_t vertexCount, std::size_t indexCount) {
    // The buffers only grow; their sizes are capacities and the counts say what is in use.
    if (vertices_.size() < vertexCount_ + vertexCount) vertices_.resize(2 * (vertexCount_ + vertexCount));
    if (indices_.size() < indexCount_ + indexCount) indices_.resize(2 * (indexCount_ + indexCount));
}

inline SDL_Vertex Renderer::toPixels(const Vertex& v) const {
    SDL_Vertex out;
    out.position.x = v.position.x * scale_ + offset_.x;
    out.position.y = frameHeight_ - (v.position.y * scale_ + offset_.y);
    out.color = SDL_Color{v.color.r, v.color.g, v.color.b, v.color.a};
    // SDL refuses a whole call when any texture coordinate lies outside [0, 1]: a picture that runs past
    // its texture's edge (a damaged atlas, rounding) stretches the edge pixels instead of blanking the
    // batch it shares.
    out.tex_coord.x = std::clamp(v.texCoord.x, 0.0f, 1.0f);
    out.tex_coord.y = std::clamp(v.texCoord.y, 0.0f, 1.0f);
    if (softwareQuads_) {
        // The software renderer copies upright rectangles with truncated integer bounds, which opens
        // one-pixel seams between neighbouring slices; on whole pixels the edges meet exactly.
        out.position.x = std::round(out.position.x);
        out.position.y = std::round(out.position.y);
    }
    return out;
}

inline bool Renderer::currentBounds(ClipBounds& bounds) const {
    if (clips_.empty() && !hasPicture_) return false;
    const PixelRect& r = clips_.empty() ? picture_ : clips_.back();
    bounds = {static_cast<float>(r.x), static_cast<float>(r.y), static_cast<float>(r.x + r.w),
              static_cast<float>(r.y + r.h)};
    return true;
}

void Renderer::appendClippedTriangle(const SDL_Vertex& a, const SDL_Vertex& b, const SDL_Vertex& c,
                                     const ClipBounds& bounds) {
    SDL_Vertex polygon[kMaxClippedCorners];
    const int corners = clipTriangle(a, b, c, bounds, polygon);
    if (corners < 3) return;
    const auto triangles = static_cast<std::size_t>(corners - 2);
    // The software renderer copies two triangles that share an edge and make an upright rectangle as
    // an unturned image, which a cut through a turned picture can make: there each triangle of the fan
    // gets corners of its own.
    reserve(softwareQuads_ ? 3 * triangles : static_cast<std::size_t>(corners), 3 * triangles);
    int* out = indices_.data() + indexCount_;
    if (softwareQuads_) {
        for (int i = 1; i + 1 < corners; ++i)
            for (const SDL_Vertex* corner : {&polygon[0], &polygon[i], &polygon[i + 1]}) {
                *out++ = static_cast<int>(vertexCount_);
                vertices_[vertexCount_++] = *corner;
            }
    } else {
        const int base = static_cast<int>(vertexCount_);
        std::copy(polygon, polygon + corners, vertices_.begin() + static_cast<std::ptrdiff_t>(vertexCount_));
        vertexCount_ += static_cast<std::size_t>(corners);
        for (int i = 1; i + 1 < corners; ++i) {
            *out++ = base;
            *out++ = base + i;
            *out++ = base + i + 1;
        }
    }
    indexCount_ += 3 * triangles;
    stats_.triangles += triangles;
}

void Renderer::drawTriangles(Texture* texture, BlendMode blend, const Vertex* vertices,
                             std::size_t vertexCount, const int* indices, std::size_t indexCount) {
    if (!vertices || vertexCount == 0 || !indices || indexCount < 3) return;
    if (!clips_.empty() && (clips_.back().w <= 0 || clips_.back().h <= 0)) return;
    indexCount -= indexCount % 3;
    ClipBounds bounds;
    const bool bounded = currentBounds(bounds);
    prepareBatch(texture, blend, vertexCount, indexCount);
    const std::size_t base = vertexCount_;
    SDL_Vertex* pixels = vertices_.data() + base;
    unsigned outsideAll = ~0u, outsideAny = 0;
    if (bounded && outcodes_.size() < vertexCount) outcodes_.resize(vertexCount);
    for (std::size_t i = 0; i < vertexCount; ++i) {
        pixels[i] = toPixels(vertices[i]);
        if (!bounded) continue;
        outcodes_[i] = outcode(pixels[i].position, bounds);
        outsideAll &= outcodes_[i];
        outsideAny |= outcodes_[i];
    }
    // Every vertex beyond one side: nothing of the mesh shows.
    if (bounded && outsideAll != 0) return;
    vertexCount_ += vertexCount;
    const auto limit = static_cast<unsigned>(vertexCount);
    const int first = static_cast<int>(base);
    if (outsideAny == 0) {
        // Wholly inside, and meshes are almost always sound: copy in one pass, and only when some index
        // is out of range go again triangle by triangle.
        int* out = indices_.data() + indexCount_;
        unsigned bad = 0;
        for (std::size_t i = 0; i < indexCount; ++i) {
            bad |= static_cast<unsigned>(static_cast<unsigned>(indices[i]) >= limit);
            out[i] = first + indices[i];
        }
        if (!bad) {
            indexCount_ += indexCount;
            stats_.triangles += indexCount / 3;
            return;
        }
    }
    // Triangle by triangle: each that names a vertex it was not given is dropped, each wholly outside
    // one side is left out, each partly outside is cut to the bounds.
    const std::size_t indicesBefore = indexCount_;
    const int textureWide = texture ? texture->getPixelsWide() : 0;
    const int textureHigh = texture ? texture->getPixelsHigh() : 0;
    for (std::size_t i = 0; i < indexCount; i += 3) {
        const int a = indices[i], b = indices[i + 1], c = indices[i + 2];
        // A quad of the mesh (particles are drawn as such) partly outside stays a rectangle when it is
        // upright, as drawQuad keeps it: the software renderer then copies it filtered.
        if (bounded && i + 6 <= indexCount && b == a + 1 && c == a + 2 && indices[i + 3] == a + 2 &&
            indices[i + 4] == a + 1 && indices[i + 5] == a + 3 && a >= 0 &&
            static_cast<unsigned>(a + 3) < limit) {
            const auto q = static_cast<std::size_t>(a);
            const unsigned all = outcodes_[q] & outcodes_[q + 1] & outcodes_[q + 2] & outcodes_[q + 3];
            const unsigned any = outcodes_[q] | outcodes_[q + 1] | outcodes_[q + 2] | outcodes_[q + 3];
            SDL_Vertex corners[4] = {vertices_[base + q], vertices_[base + q + 1], vertices_[base + q + 2],
                                     vertices_[base + q + 3]};
            if (all == 0 && any != 0 && clipUprightRectangle(corners, bounds, textureWide, textureHigh)) {
                if (softwareQuads_)
                    for (SDL_Vertex& corner : corners)
                        corner.position = {std::round(corner.position.x), std::round(corner.position.y)};
                reserve(6, 6);
                appendQuad(corners);
                i += 3;
                continue;
            }
        }
        if (static_cast<unsigned>(a) >= limit || static_cast<unsigned>(b) >= limit ||
            static_cast<unsigned>(c) >= limit)
            continue;
        const unsigned codeA = bounded ? outcodes_[a] : 0, codeB = bounded ? outcodes_[b] : 0,
                       codeC = bounded ? outcodes_[c] : 0;
        if ((codeA & codeB & codeC) != 0) continue;
        if ((codeA | codeB | codeC) != 0) {
            // Copies: appending may move the buffer the corners live in.
            const SDL_Vertex va = vertices_[base + a], vb = vertices_[base + b], vc = vertices_[base + c];
            appendClippedTriangle(va, vb, vc, bounds);
            continue;
        }
        int* out = indices_.data() + indexCount_;
        out[0] = first + a;
        out[1] = first + b;
        out[2] = first + c;
        indexCount_ += 3;
        stats_.triangles += 1;
    }
    // Nothing of the mesh was kept: its vertices need not be sent either.
    if (indexCount_ == indicesBefore && vertexCount_ == base + vertexCount) vertexCount_ = base;
}

void Renderer::drawQuad(Texture* texture, BlendMode blend, const Vertex corners[4]) {
    if (!clips_.empty() && (clips_.back().w <= 0 || clips_.back().h <= 0)) return;
    SDL_Vertex v[4];
    for (int i = 0; i < 4; ++i)
        v[i] = toPixels(corners[i]);
    ClipBounds bounds;
    if (currentBounds(bounds)) {
        const unsigned codes[4] = {outcode(v[0].position, bounds), outcode(v[1].position, bounds),
                                   outcode(v[2].position, bounds), outcode(v[3].position, bounds)};
        if ((codes[0] & codes[1] & codes[2] & codes[3]) != 0) return;
        // An upright rectangle stays one, cut to the bounds; any other shape is cut triangle by triangle.
        if ((codes[0] | codes[1] | codes[2] | codes[3]) != 0) {
            const int wide = texture ? texture->getPixelsWide() : 0,
                      high = texture ? texture->getPixelsHigh() : 0;
            if (!clipUprightRectangle(v, bounds, wide, high)) {
                prepareBatch(texture, blend, 0, 0);
                appendClippedTriangle(v[0], v[1], v[2], bounds);
                appendClippedTriangle(v[2], v[1], v[3], bounds);
                return;
            }
            if (softwareQuads_)
                for (SDL_Vertex& corner : v)
                    corner.position = {std::round(corner.position.x), std::round(corner.position.y)};
        }
    }
    prepareBatch(texture, blend, 6, 6);
    appendQuad(v);
}

inline void Renderer::appendQuad(const SDL_Vertex corners[4]) {
    const int base = static_cast<int>(vertexCount_);
    SDL_Vertex* v = vertices_.data() + base;
    std::copy(corners, corners + 4, v);
    int* out = indices_.data() + indexCount_;
    indexCount_ += 6;
    stats_.triangles += 2;
    if (softwareQuads_ && turnedOnScreen(v)) {
        // SDL's software renderer copies an upright rectangle made of two triangles that share an edge
        // as a plain (unturned) image; a picture turned by 90° on screen must not share, so it is drawn
        // as the triangles it is.
        v[4] = v[2];
        v[5] = v[1];
        vertexCount_ += 6;
        const int quad[6] = {base, base + 1, base + 2, base + 4, base + 5, base + 3};
        std::copy(quad, quad + 6, out);
        return;
    }
    vertexCount_ += 4;
    for (int k = 0; k < 6; ++k)
        out[k] = base + kQuadIndices[k];
}

void Renderer::pushClip(const Rect& worldRect) {
    // Round outwards to whole pixels so that adjacent clips leave no gap.
    const float left = worldRect.getMinX() * scale_ + offset_.x;
    const float right = worldRect.getMaxX() * scale_ + offset_.x;
    const float top = frameHeight_ - (worldRect.getMaxY() * scale_ + offset_.y);
    const float bottom = frameHeight_ - (worldRect.getMinY() * scale_ + offset_.y);
    PixelRect r;
    r.x = static_cast<int>(std::floor(left));
    r.y = static_cast<int>(std::floor(top));
    r.w = static_cast<int>(std::ceil(right)) - r.x;
    r.h = static_cast<int>(std::ceil(bottom)) - r.y;
    if (!clips_.empty()) {
        const PixelRect& o = clips_.back();
        const int x0 = std::max(r.x, o.x), y0 = std::max(r.y, o.y);
        const int x1 = std::min(r.x + r.w, o.x + o.w), y1 = std::min(r.y + r.h, o.y + o.h);
        r = {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
    }
    r.w = std::max(0, r.w);
    r.h = std::max(0, r.h);
    clips_.push_back(r);
}

void Renderer::popClip() {
    // The picture's own clip stays for the whole frame.
    if (clips_.size() > (hasBars_ ? 1u : 0u)) clips_.pop_back();
}

void Renderer::flush() {
    if (vertexCount_ == 0) return;
    if (indexCount_ != 0) {
        if (captureVertices_ && captureIndices_) {
            const int base = static_cast<int>(captureVertices_->size());
            captureVertices_->insert(captureVertices_->end(), vertices_.begin(),
                                     vertices_.begin() + static_cast<std::ptrdiff_t>(vertexCount_));
            for (std::size_t i = 0; i < indexCount_; ++i)
                captureIndices_->push_back(base + indices_[i]);
        }
        submit();
    }
    vertexCount_ = 0;
    indexCount_ = 0;
}

void Renderer::submit() {
    SDL_Texture* sdlTexture = sdl_ && batchTexture_ ? batchTexture_->getSDLTexture(sdl_) : nullptr;
    if (!sdl_ || (batchTexture_ && !sdlTexture)) {
        // Counted as the call it would be.
        ++stats_.drawCalls;
        return;
    }
    if (batchClipped_ != appliedClipped_ || (batchClipped_ && !(batchClip_ == appliedClip_))) {
        if (batchClipped_) {
            const SDL_Rect r{batchClip_.x, batchClip_.y, batchClip_.w, batchClip_.h};
            SDL_RenderSetClipRect(sdl_, &r);
        } else {
            SDL_RenderSetClipRect(sdl_, nullptr);
        }
        appliedClipped_ = batchClipped_;
        appliedClip_ = batchClip_;
    }
    const SDL_BlendMode blend = toSDL(batchBlend_);
    if (sdlTexture)
        SDL_SetTextureBlendMode(sdlTexture, blend);
    else
        SDL_SetRenderDrawBlendMode(sdl_, blend);
    // On the software renderer a large tinted quad goes in a call of its own, from a tinted copy of
    // the texture, between the parts of the batch before and after it.
    std::size_t from = 0;
    if (softwareQuads_ && sdlTexture)
        for (std::size_t i = 0; i + 6 <= indexCount_; i += 3) {
            SDL_Texture* tinted = tintedQuadTexture(i);
            if (!tinted) continue;
            submitRange(sdlTexture, from, i);
            SDL_Vertex corners[4];
            std::copy_n(vertices_.begin() + indices_[i], 4, corners);
            for (SDL_Vertex& corner : corners)
                corner.color = kWhite;
            SDL_SetTextureBlendMode(tinted, blend);
            SDL_RenderGeometry(sdl_, tinted, corners, 4, kQuadIndices, 6);
            ++stats_.drawCalls;
            from = i + 6;
            i += 3;
        }
    submitRange(sdlTexture, from, indexCount_);
}

void Renderer::submitRange(SDL_Texture* texture, std::size_t fromIndex, std::size_t toIndex) {
    if (fromIndex == toIndex) return;
    SDL_RenderGeometry(sdl_, texture, vertices_.data(), static_cast<int>(vertexCount_),
                       indices_.data() + fromIndex, static_cast<int>(toIndex - fromIndex));
    ++stats_.drawCalls;
}

SDL_Texture* Renderer::tintedQuadTexture(std::size_t index) {
    const int* q = indices_.data() + index;
    for (int k = 1; k < 6; ++k)
        if (q[k] != q[0] + kQuadIndices[k]) return nullptr;
    const SDL_Vertex* v = vertices_.data() + q[0];
    const SDL_Color c = v[0].color;
    auto same = [](SDL_Color x, SDL_Color y) { return x.r == y.r && x.g == y.g && x.b == y.b && x.a == y.a; };
    if (same(c, kWhite) || !same(v[1].color, c) || !same(v[2].color, c) || !same(v[3].color, c))
        return nullptr;
    // Tinting costs about what SDL's tinted copy adds for a few pixels of picture per texel; the floor
    // keeps small pictures of small textures in their batch.
    const float area = std::abs((v[1].position.x - v[0].position.x) * (v[2].position.y - v[0].position.y) -
                                (v[1].position.y - v[0].position.y) * (v[2].position.x - v[0].position.x));
    const auto texels = static_cast<float>(batchTexture_->getPixelsWide()) *
                        static_cast<float>(batchTexture_->getPixelsHigh());
    if (area < kMinTintedArea || area < kTintedAreaPerTexel * texels) return nullptr;
    Texture* tinted = tints_.get(batchTexture_, Color4B(c.r, c.g, c.b, c.a));
    return tinted ? tinted->getSDLTexture(sdl_) : nullptr;
}

}  // namespace eng
