/*
 * Reads particle settings from property-list XML and runs the effect as a scene node. create
 * parses the file, looks for its picture and hands both to createWithConfig; from then on update
 * emits, moves and ages particles, and draw turns the live ones into textured quads. A particle
 * draws its random values at birth and stores changes per second, which update just adds up.
 * active_, elapsed_ and emitCounter_ steer emission alone, so a stopped system goes on until its
 * last particle dies.
 */
#include "engine/particles/ParticleSystem.h"
#include "engine/base/Log.h"

#include <SDL.h>
#include <pugixml.hpp>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numbers>
#include <unordered_map>

#include "engine/base/Random.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include "engine/render/TextureCache.h"
#include "engine/services/FileUtils.h"

namespace eng {

namespace {

constexpr float kRadiansPerDegree = std::numbers::pi_v<float> / 180.0f;
constexpr int kDotSize = 32;
// GL_ONE as a blend factor in particle files.
constexpr float kBlendOne = 1;
// Far above any effect's need; keeps a damaged file from asking for unbounded memory.
constexpr int kMaxParticles = 100000;
// The largest particle side, in units: far above any effect's need, and small enough that a damaged
// file cannot make the renderer fill absurdly large quads.
constexpr float kMaxParticleSize = 4096;

// A particle side within [0, kMaxParticleSize]; an undefined size is none.
float boundSize(float size) {
    // The argument order matters: std::max returns its first argument when the comparison with NaN
    // fails, giving 0. Swapped, NaN would pass through.
    return std::min(kMaxParticleSize, std::max(0.0f, size));
}

// Tests the largest size the variance can reach: 4000 with a variance of 200 may give 4200, which
// is over 4096. The sign of a variance does not matter, as it is scaled by a value on both sides
// of zero.
bool sizesOutOfBounds(const ParticleSystem::Config& c) {
    return c.startSize + std::fabs(c.startSizeVar) > kMaxParticleSize ||
           c.endSize + std::fabs(c.endSizeVar) > kMaxParticleSize;
}

// A uniform value in [-1, 1).
float minusOneToOne() {
    return Random::rangeReal(-1.0f, 1.0f);
}

std::string lowered(std::string text) {
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Keeps the slash so a file name can be appended directly: "fx/fire.plist" gives "fx/", and
// "fire.plist" gives an empty string.
std::string directoryOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// White, fully opaque at the centre and fading to transparent at the rim.
Texture* makeSoftDot() {
    // This format puts the bytes in red, green, blue, alpha order on any platform, as the writes
    // below assume.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, kDotSize, kDotSize, 32, SDL_PIXELFORMAT_RGBA32);
    if (!surface) return nullptr;
    // 15.5, between the two middle pixels, so the dot is symmetric.
    const float centre = (kDotSize - 1) / 2.0f;
    for (int y = 0; y < kDotSize; ++y) {
        // Rows are stepped by pitch because SDL may pad them beyond four bytes per pixel.
        auto* row = static_cast<std::uint8_t*>(surface->pixels) + y * surface->pitch;
        for (int x = 0; x < kDotSize; ++x) {
            const float d = std::hypot(static_cast<float>(x) - centre, static_cast<float>(y) - centre) /
                            (kDotSize / 2.0f);
            // Corner pixels lie about 1.37 radii out, so the clamp is what keeps their alpha from
            // going negative.
            const float a = std::clamp(1.0f - d, 0.0f, 1.0f);
            row[x * 4 + 0] = row[x * 4 + 1] = row[x * 4 + 2] = 255;
            // Squaring makes the fade softer: halfway out, 0.5 becomes 0.25 and is stored as 64.
            row[x * 4 + 3] = static_cast<std::uint8_t>(a * a * 255.0f + 0.5f);
        }
    }
    return Texture::createWithSurface(surface);
}

// One dot for every system without a picture; kept for the whole process.
Texture* sharedSoftDot() {
    // The lambda runs once, on first use. A failure is remembered as well, so later calls return
    // null without trying again.
    static Texture* dot = [] {
        Texture* texture = makeSoftDot();
        if (texture) {
            // The static pointer owns nothing by itself; this reference keeps the texture alive.
            texture->retain();
            texture->setDebugName("built-in soft dot");
        }
        return texture;
    }();
    return dot;
}

float clamp01(float v) {
    return std::clamp(v, 0.0f, 1.0f);
}

std::uint8_t toByte(float v) {
    // Clamps before converting, since casting a float outside the byte range is undefined, and
    // adds 0.5 to round: 0.5 becomes 128.
    return static_cast<std::uint8_t>(clamp01(v) * 255.0f + 0.5f);
}

ParticleSystem::Color4F varied(const ParticleSystem::Color4F& c, const ParticleSystem::Color4F& v) {
    // Each channel gets its own random value, so a variance shifts the hue and not just the
    // brightness.
    return {clamp01(c.r + v.r * minusOneToOne()), clamp01(c.g + v.g * minusOneToOne()),
            clamp01(c.b + v.b * minusOneToOne()), clamp01(c.a + v.a * minusOneToOne())};
}

}  // namespace

// out is written only on success, so a false return leaves the caller's settings untouched.
bool ParticleSystem::parseConfig(const std::string& plistText, Config& out) {
    pugi::xml_document doc;
    if (!doc.load_buffer(plistText.data(), plistText.size())) return false;
    pugi::xml_node dict = doc.child("plist").child("dict");
    if (!dict) dict = doc.child("dict");
    if (!dict) return false;

    std::unordered_map<std::string, std::string> values;
    for (pugi::xml_node key = dict.child("key"); key; key = key.next_sibling("key")) {
        // Keys and values are siblings in a property list, and pugixml drops whitespace-only text
        // by default, so the next sibling is the value element.
        const pugi::xml_node value = key.next_sibling();
        if (!value) break;
        const std::string kind = value.name();
        std::string text;
        // Booleans become digits so that number() can read them; arrays, nested dictionaries and
        // other kinds are skipped.
        if (kind == "true")
            text = "1";
        else if (kind == "false")
            text = "0";
        else if (kind == "real" || kind == "integer" || kind == "string")
            text = value.text().get();
        else
            continue;
        // Lower-case keys make the lookup ignore case. If a key occurs twice, the later value
        // wins.
        values[lowered(key.text().get())] = text;
    }
    auto has = [&](const char* key) { return values.count(lowered(key)) > 0; };
    auto number = [&](const char* key, float fallback = 0) {
        auto it = values.find(lowered(key));
        if (it == values.end()) return fallback;
        char* end = nullptr;
        // Missing, non-numeric and non-finite values give the fallback. Text after the digits is
        // ignored, so "12px" reads as 12.
        const float v = std::strtof(it->second.c_str(), &end);
        return end == it->second.c_str() || !std::isfinite(v) ? fallback : v;
    };
    auto color = [&](const char* prefix) {
        const std::string p(prefix);
        return Color4F{number((p + "Red").c_str()), number((p + "Green").c_str()),
                       number((p + "Blue").c_str()), number((p + "Alpha").c_str())};
    };
    // This key decides whether a dictionary counts as a particle file; the other settings have
    // fallbacks.
    if (!has("maxParticles")) return false;

    Config c;
    // Clamped while still a float, because converting one outside the range of int is undefined.
    c.maxParticles =
        static_cast<int>(std::clamp(number("maxParticles"), 0.0f, static_cast<float>(kMaxParticles)));
    c.duration = number("duration", kDurationInfinity);
    c.emitterMode = number("emitterType") == 1 ? EmitterMode::RADIUS : EmitterMode::GRAVITY;
    c.angle = number("angle");
    c.angleVar = number("angleVariance");
    c.speed = number("speed");
    c.speedVar = number("speedVariance");
    c.gravity = Vec2(number("gravityx"), number("gravityy"));
    c.radialAccel = number("radialAcceleration");
    c.radialAccelVar = number("radialAccelVariance");
    c.tangentialAccel = number("tangentialAcceleration");
    c.tangentialAccelVar = number("tangentialAccelVariance");
    c.posVar = Vec2(number("sourcePositionVariancex"), number("sourcePositionVariancey"));
    c.life = number("particleLifespan");
    c.lifeVar = number("particleLifespanVariance");
    c.startSize = number("startParticleSize");
    c.startSizeVar = number("startParticleSizeVariance");
    // Without a finish size the particle keeps its starting size for life.
    c.endSize = number("finishParticleSize", kSizeEqualToStart);
    c.endSizeVar = number("finishParticleSizeVariance");
    c.startSpin = number("rotationStart");
    c.startSpinVar = number("rotationStartVariance");
    c.endSpin = number("rotationEnd");
    c.endSpinVar = number("rotationEndVariance");
    c.startColor = color("startColor");
    c.startColorVar = color("startColorVariance");
    c.endColor = color("finishColor");
    c.endColorVar = color("finishColorVariance");
    // The start radius comes from the maximum and the end radius from the minimum, so particles
    // normally travel inwards.
    c.startRadius = number("maxRadius");
    c.startRadiusVar = number("maxRadiusVariance");
    c.endRadius = number("minRadius");
    c.endRadiusVar = number("minRadiusVariance");
    c.rotatePerSecond = number("rotatePerSecond");
    c.rotatePerSecondVar = number("rotatePerSecondVariance");
    // The destination factor alone picks the mode; the source factor is not read.
    c.blendMode = number("blendFuncDestination") == kBlendOne ? BlendMode::Additive : BlendMode::Normal;
    auto texture = values.find(lowered("textureFileName"));
    if (texture != values.end()) c.textureFileName = texture->second;
    out = c;
    return true;
}

ParticleSystem* ParticleSystem::create(const std::string& plistFile) {
    FileUtils* files = FileUtils::getInstance();
    if (plistFile.empty() || !files->isFileExist(plistFile)) {
        eng::logError("ParticleSystem: particle file \"%s\" not found", plistFile.c_str());
        return nullptr;
    }
    Config config;
    if (!parseConfig(files->getStringFromFile(plistFile), config)) {
        eng::logError("ParticleSystem: \"%s\" is not a readable particle file", plistFile.c_str());
        return nullptr;
    }
    // A warning only: loading continues, and boundSize limits the particles as they are born and
    // updated.
    if (sizesOutOfBounds(config))
        eng::logError(
            "ParticleSystem: particles of \"%s\" would grow beyond %g units; they are drawn at most "
            "that size",
            plistFile.c_str(), static_cast<double>(kMaxParticleSize));
    Texture* texture = nullptr;
    if (!config.textureFileName.empty()) {
        // Named relative to the particle file, and resolved like it through the resource root.
        const std::string beside = directoryOf(plistFile) + config.textureFileName;
        if (files->isFileExist(beside))
            texture = TextureCache::getInstance()->addImage(beside);
        else if (files->isFileExist(config.textureFileName))
            texture = TextureCache::getInstance()->addImage(config.textureFileName);
    }
    // A missing picture is not fatal: the null texture is passed on and setTexture puts the soft
    // dot in its place.
    if (!texture)
        eng::logError("ParticleSystem: texture \"%s\" of \"%s\" not found, drawing soft dots",
                      config.textureFileName.c_str(), plistFile.c_str());
    return createWithConfig(config, texture);
}

ParticleSystem* ParticleSystem::createWithConfig(const Config& config, Texture* texture) {
    auto* system = new ParticleSystem();
    if (!system->initWithConfig(config, texture)) {
        // Releases instead of autoreleasing, so the half-built object goes away at once.
        system->release();
        return nullptr;
    }
    system->autorelease();
    return system;
}

ParticleSystem::ParticleSystem() {
    setAnchorPoint(Vec2(0.5f, 0.5f));
}

ParticleSystem::~ParticleSystem() = default;

bool ParticleSystem::initWithConfig(const Config& config, Texture* texture) {
    if (!Node::init()) return false;
    config_ = config;
    // Clamped again because a config can also reach createWithConfig directly, without passing
    // through parseConfig.
    config_.maxParticles = std::clamp(config_.maxParticles, 0, kMaxParticles);
    // Spreads the full count over one average lifetime: 100 particles living 2 seconds give 50 per
    // second. A life of zero or less gives rate 0, and update then emits nothing.
    emissionRate_ = config_.life > 0 ? static_cast<float>(config_.maxParticles) / config_.life : 0.0f;
    setTexture(texture);
    particles_.reserve(static_cast<std::size_t>(config_.maxParticles));
    resetSystem();
    return true;
}

void ParticleSystem::setTexture(Texture* texture) {
    if (!texture) {
        texture = sharedSoftDot();
        // If even the dot cannot be made, the current texture stays.
        if (!texture) return;
    }
    texture_.reset(texture);
}

// Surplus particles vanish at once. The emission rate stays as initWithConfig set it, so this
// changes how many can be alive together, not how quickly they are due.
void ParticleSystem::setTotalParticles(int total) {
    config_.maxParticles = std::clamp(total, 0, kMaxParticles);
    if (particles_.size() > static_cast<std::size_t>(config_.maxParticles))
        particles_.resize(static_cast<std::size_t>(config_.maxParticles));
}

void ParticleSystem::resetSystem() {
    active_ = true;
    elapsed_ = 0;
    emitCounter_ = 0;
    particles_.clear();
}

// Ends emission only; live particles play out their lives, whereas resetSystem discards them.
void ParticleSystem::stopSystem() {
    active_ = false;
    elapsed_ = config_.duration;
    emitCounter_ = 0;
}

void ParticleSystem::onEnter() {
    Node::onEnter();
    scheduleUpdate();
}

void ParticleSystem::addParticle(const AffineTransform& toWorld) {
    const Config& c = config_;
    Particle p;
    p.timeToLive = std::max(0.0f, c.life + c.lifeVar * minusOneToOne());
    // A zero lifetime would divide by zero; with 0 here the changes per second are zero too, and
    // update drops the particle on its first step.
    const float inverseLife = p.timeToLive > 0 ? 1.0f / p.timeToLive : 0.0f;
    p.pos = Vec2(c.posVar.x * minusOneToOne(), c.posVar.y * minusOneToOne());
    // Remembers where the emitter stood, so a FREE particle is not dragged along when the node
    // moves later. pos remains an offset from that point.
    if (positionType_ == PositionType::FREE) p.birthWorld = toWorld.apply(Vec2());

    p.color = varied(c.startColor, c.startColorVar);
    const Color4F end = varied(c.endColor, c.endColorVar);
    // Change per second that reaches the end colour exactly as life runs out: red going from 1 to
    // 0 over 2 seconds gives -0.5.
    p.deltaColor = {(end.r - p.color.r) * inverseLife, (end.g - p.color.g) * inverseLife,
                    (end.b - p.color.b) * inverseLife, (end.a - p.color.a) * inverseLife};

    p.size = boundSize(c.startSize + c.startSizeVar * minusOneToOne());
    if (c.endSize != kSizeEqualToStart) {
        // The end size is bounded before the difference is taken, so the growth aims at a size
        // that can be drawn.
        const float endSize = boundSize(c.endSize + c.endSizeVar * minusOneToOne());
        p.deltaSize = (endSize - p.size) * inverseLife;
    }
    p.rotation = c.startSpin + c.startSpinVar * minusOneToOne();
    const float endSpin = c.endSpin + c.endSpinVar * minusOneToOne();
    p.deltaRotation = (endSpin - p.rotation) * inverseLife;

    const float angle = (c.angle + c.angleVar * minusOneToOne()) * kRadiansPerDegree;
    if (c.emitterMode == EmitterMode::GRAVITY) {
        const float speed = c.speed + c.speedVar * minusOneToOne();
        p.dir = Vec2(std::cos(angle), std::sin(angle)) * speed;
        p.radialAccel = c.radialAccel + c.radialAccelVar * minusOneToOne();
        p.tangentialAccel = c.tangentialAccel + c.tangentialAccelVar * minusOneToOne();
    } else {
        const float startRadius = c.startRadius + c.startRadiusVar * minusOneToOne();
        const float endRadius = c.endRadius + c.endRadiusVar * minusOneToOne();
        p.radius = startRadius;
        p.deltaRadius = (endRadius - startRadius) * inverseLife;
        p.angle = angle;
        // Despite its name, degreesPerSecond holds radians per second, matching p.angle, to which
        // update adds it.
        p.degreesPerSecond = (c.rotatePerSecond + c.rotatePerSecondVar * minusOneToOne()) * kRadiansPerDegree;
        // Replaces the position chosen above, so the position variance has no effect in radius
        // mode.
        p.pos = Vec2(std::cos(angle), std::sin(angle)) * p.radius;
    }
    particles_.push_back(p);
}

void ParticleSystem::update(float dt) {
    const int capacity = config_.maxParticles;
    if (active_ && emissionRate_ > 0) {
        // Time is not collected while the system is full; otherwise a burst would follow as soon
        // as particles died.
        if (getParticleCount() < capacity) emitCounter_ = std::max(0.0f, emitCounter_ + dt);
        const int room = capacity - getParticleCount();
        const float due = emitCounter_ * emissionRate_;
        // Compared as floats first, so a huge amount due after a long frame never reaches the int
        // conversion.
        const int count = due >= static_cast<float>(room) ? room : static_cast<int>(due);
        if (count > 0) {
            const AffineTransform toWorld =
                positionType_ == PositionType::FREE ? getNodeToWorldTransform() : AffineTransform::identity();
            for (int k = 0; k < count; ++k)
                addParticle(toWorld);
            // Keeps the unspent fraction: at 50 per second, 0.05 seconds make 2.5 due, 2 are
            // emitted and 0.01 seconds carry over.
            emitCounter_ -= static_cast<float>(count) / emissionRate_;
        }
        elapsed_ = std::max(0.0f, elapsed_ + dt);
        // Checked after emission, so the frame that passes the duration still emits its share.
        if (config_.duration != kDurationInfinity && config_.duration < elapsed_) stopSystem();
    }

    const Vec2 gravity = config_.gravity;
    const bool gravityMode = config_.emitterMode == EmitterMode::GRAVITY;
    for (std::size_t i = 0; i < particles_.size();) {
        Particle& p = particles_[i];
        p.timeToLive -= dt;
        if (p.timeToLive <= 0) {
            // Overwrites the dead particle with the last one, which avoids shifting the rest but
            // changes their drawing order. The index stays put because the particle moved here has
            // not been updated yet.
            p = particles_.back();
            particles_.pop_back();
            continue;
        }
        if (gravityMode) {
            const float distance = p.pos.length();
            // At the emitter's exact centre there is no outward direction, so a zero vector avoids
            // dividing by zero.
            const Vec2 radial = distance > 0 ? p.pos / distance : Vec2();
            // The outward direction turned a quarter counterclockwise.
            const Vec2 tangential(-radial.y, radial.x);
            const Vec2 acceleration = radial * p.radialAccel + tangential * p.tangentialAccel + gravity;
            // Velocity changes before position, so this frame's acceleration already affects this
            // frame's movement.
            p.dir += acceleration * dt;
            p.pos += p.dir * dt;
        } else {
            p.angle += p.degreesPerSecond * dt;
            p.radius += p.deltaRadius * dt;
            p.pos = Vec2(std::cos(p.angle), std::sin(p.angle)) * p.radius;
        }
        p.color.r += p.deltaColor.r * dt;
        p.color.g += p.deltaColor.g * dt;
        p.color.b += p.deltaColor.b * dt;
        p.color.a += p.deltaColor.a * dt;
        p.size = boundSize(p.size + p.deltaSize * dt);
        p.rotation += p.deltaRotation * dt;
        ++i;
    }

    if (!active_ && particles_.empty() && autoRemoveOnFinish_ && getParent()) {
        // Removal may drop the last reference: hold one until this call is done with the object.
        retain();
        removeFromParent();
        // The object may be destroyed here, so no member may be touched after this.
        release();
    }
}

void ParticleSystem::draw(Renderer& renderer, const AffineTransform& transform) {
    if (particles_.empty()) return;
    const std::size_t n = particles_.size();
    vertices_.resize(n * 4);
    // Indices depend only on the quad's number, so they are kept between frames and only extended.
    // Quad 2 starts at vertex 8 and gets 8, 9, 10, 10, 9, 11.
    if (indices_.size() < n * 6) {
        const std::size_t from = indices_.size() / 6;
        indices_.resize(n * 6);
        for (std::size_t q = from; q < n; ++q) {
            const int base = static_cast<int>(q * 4);
            const int pattern[6] = {0, 1, 2, 2, 1, 3};
            for (int k = 0; k < 6; ++k)
                indices_[q * 6 + static_cast<std::size_t>(k)] = base + pattern[k];
        }
    }
    const Color3B tint = getDisplayedColor();
    const float opacity = static_cast<float>(getDisplayedOpacity()) / 255.0f;
    const bool free = positionType_ == PositionType::FREE;
    // The linear part of the transform: applied to offsets, which have no translation.
    auto linear = [&](Vec2 v) {
        return Vec2(transform.a * v.x + transform.c * v.y, transform.b * v.x + transform.d * v.y);
    };
    // v is 1 at the bottom corners because the picture's first row is its top, while y points up
    // here.
    const Vec2 uv[4] = {{0, 1}, {1, 1}, {0, 0}, {1, 0}};
    const Vec2 unit[4] = {{-1, -1}, {1, -1}, {-1, 1}, {1, 1}};
    for (std::size_t i = 0; i < n; ++i) {
        const Particle& p = particles_[i];
        // A FREE particle takes the node's current rotation and scale but not its translation,
        // which was fixed at birth.
        const Vec2 centre = free ? p.birthWorld + linear(p.pos) : transform.apply(p.pos);
        const float half = p.size / 2;
        // Clockwise spin in a y-up space.
        const float radians = p.rotation * kRadiansPerDegree;
        // Half the side is folded into both factors, so the unit corners are scaled and rotated in
        // one step.
        const float c = std::cos(radians) * half, s = std::sin(radians) * half;
        // The tint multiplies in whole numbers: 200 with a tint of 128 gives 100. Opacity is
        // applied before toByte, which also clamps any drift past the 0 to 1 range.
        const Color4B color(static_cast<std::uint8_t>(toByte(p.color.r) * tint.r / 255),
                            static_cast<std::uint8_t>(toByte(p.color.g) * tint.g / 255),
                            static_cast<std::uint8_t>(toByte(p.color.b) * tint.b / 255),
                            toByte(p.color.a * opacity));
        for (int k = 0; k < 4; ++k) {
            // At 90 degrees the top-left corner (-1, 1) lands at the top right, which confirms the
            // clockwise turn.
            const Vec2 offset(unit[k].x * c + unit[k].y * s, -unit[k].x * s + unit[k].y * c);
            vertices_[i * 4 + static_cast<std::size_t>(k)] = Vertex{centre + linear(offset), color, uv[k]};
        }
    }
    // Passes counts for this frame, since indices_ may still be longer from a frame with more
    // particles.
    renderer.drawTriangles(texture_.get(), config_.blendMode, vertices_.data(), n * 4, indices_.data(),
                           n * 6);
}

}  // namespace eng
