// A particle emitter read from a plist particle file, simulated every frame and drawn as one batch of
// textured quads.
//
// Keys read from the file's top-level <dict> (values as <real>, <integer> or <string>; names compared
// without regard to case; a missing key reads as 0 unless noted):
//   maxParticles                         capacity; the emission rate is maxParticles / particleLifespan
//   duration                             seconds of emission, -1 for ever
//   emitterType                          0 gravity, 1 radius
//   angle, angleVariance                 degrees, 0 = +x, counter-clockwise
//   speed, speedVariance                 gravity mode, units per second
//   gravityx, gravityy                   gravity mode, units per second squared
//   radialAcceleration, radialAccelVariance
//   tangentialAcceleration, tangentialAccelVariance
//   sourcePositionVariancex, sourcePositionVariancey   spread of the birth position around the emitter
//   particleLifespan, particleLifespanVariance         seconds
//   startParticleSize, startParticleSizeVariance       quad side, units, at most 4096 (larger sides are
//                                                      drawn at 4096; a file asking for them is logged)
//   finishParticleSize, finishParticleSizeVariance     -1 = the start size
//   rotationStart, rotationStartVariance, rotationEnd, rotationEndVariance   degrees, clockwise
//   startColorRed/Green/Blue/Alpha, startColorVarianceRed/Green/Blue/Alpha    0..1
//   finishColorRed/Green/Blue/Alpha, finishColorVarianceRed/Green/Blue/Alpha  0..1
//   maxRadius, maxRadiusVariance         radius mode: start distance from the emitter
//   minRadius, minRadiusVariance         radius mode: end distance
//   rotatePerSecond, rotatePerSecondVariance   radius mode: degrees per second, counter-clockwise
//   blendFuncSource, blendFuncDestination      destination 1 (GL_ONE, as in 770/1) → additive, else normal
//   textureFileName                      picture beside the plist; a built-in soft dot when missing (logged)
// Every variance v spreads its value uniformly over [value - v, value + v). Embedded texture data
// (textureImageData) and other keys are not read.
#pragma once

#include <string>
#include <vector>

#include "engine/base/RefPtr.h"
#include "engine/base/Vec2.h"
#include "engine/render/Vertex.h"
#include "engine/scene/Node.h"

namespace eng {

class Texture;

class ParticleSystem : public Node {
public:
    enum class EmitterMode { GRAVITY, RADIUS };
    // FREE: particles stay where they were born in the world (a moving emitter leaves them behind).
    // RELATIVE: particles move with the emitter.
    enum class PositionType { FREE, RELATIVE };
    static constexpr float kDurationInfinity = -1;
    static constexpr float kSizeEqualToStart = -1;

    struct Color4F {
        float r = 0, g = 0, b = 0, a = 0;
    };
    // The parameters of a particle file (see the header comment for their meaning).
    struct Config {
        int maxParticles = 0;
        float duration = kDurationInfinity;
        EmitterMode emitterMode = EmitterMode::GRAVITY;
        float angle = 0, angleVar = 0;
        float speed = 0, speedVar = 0;
        Vec2 gravity;
        float radialAccel = 0, radialAccelVar = 0;
        float tangentialAccel = 0, tangentialAccelVar = 0;
        Vec2 posVar;
        float life = 0, lifeVar = 0;
        float startSize = 0, startSizeVar = 0;
        float endSize = kSizeEqualToStart, endSizeVar = 0;
        float startSpin = 0, startSpinVar = 0;
        float endSpin = 0, endSpinVar = 0;
        Color4F startColor, startColorVar, endColor, endColorVar;
        float startRadius = 0, startRadiusVar = 0;
        float endRadius = 0, endRadiusVar = 0;
        float rotatePerSecond = 0, rotatePerSecondVar = 0;
        BlendMode blendMode = BlendMode::Normal;
        std::string textureFileName;
    };

    // Reads a particle plist text; false when it is not a plist with a top-level dict or it lacks
    // maxParticles.
    static bool parseConfig(const std::string& plistText, Config& out);

    // A running emitter from a particle file (through FileUtils); null, logged, when the file is missing
    // or unreadable.
    static ParticleSystem* create(const std::string& plistFile);
    // A running emitter from parameters, with the given texture (null: the built-in soft dot).
    static ParticleSystem* createWithConfig(const Config& config, Texture* texture = nullptr);

    ParticleSystem();
    ~ParticleSystem() override;
    bool initWithConfig(const Config& config, Texture* texture);

    // Starts emitting afresh: live particles are dropped and the duration starts again.
    void resetSystem();
    // Emission ends; live particles finish their lives.
    void stopSystem();
    bool isActive() const { return active_; }
    // When on, the system removes itself from its parent once it has stopped and no particle is left.
    void setAutoRemoveOnFinish(bool autoRemove) { autoRemoveOnFinish_ = autoRemove; }
    bool isAutoRemoveOnFinish() const { return autoRemoveOnFinish_; }
    int getParticleCount() const { return static_cast<int>(particles_.size()); }

    void setDuration(float duration) { config_.duration = duration; }
    float getDuration() const { return config_.duration; }
    // Capacity; live particles beyond it are dropped.
    void setTotalParticles(int total);
    int getTotalParticles() const { return config_.maxParticles; }
    // Particles per second.
    void setEmissionRate(float rate) { emissionRate_ = rate; }
    float getEmissionRate() const { return emissionRate_; }
    void setPositionType(PositionType type) { positionType_ = type; }
    PositionType getPositionType() const { return positionType_; }
    EmitterMode getEmitterMode() const { return config_.emitterMode; }

    // Parameters for particles born from now on.
    void setStartSize(float size) { config_.startSize = size; }
    float getStartSize() const { return config_.startSize; }
    void setStartSizeVar(float v) { config_.startSizeVar = v; }
    float getStartSizeVar() const { return config_.startSizeVar; }
    void setEndSize(float size) { config_.endSize = size; }
    float getEndSize() const { return config_.endSize; }
    void setEndSizeVar(float v) { config_.endSizeVar = v; }
    float getEndSizeVar() const { return config_.endSizeVar; }
    void setLife(float life) { config_.life = life; }
    float getLife() const { return config_.life; }
    void setLifeVar(float v) { config_.lifeVar = v; }
    void setAngle(float degrees) { config_.angle = degrees; }
    float getAngle() const { return config_.angle; }
    void setAngleVar(float v) { config_.angleVar = v; }
    void setSpeed(float speed) { config_.speed = speed; }
    float getSpeed() const { return config_.speed; }
    void setSpeedVar(float v) { config_.speedVar = v; }
    void setGravity(const Vec2& gravity) { config_.gravity = gravity; }
    const Vec2& getGravity() const { return config_.gravity; }
    void setPosVar(const Vec2& v) { config_.posVar = v; }
    const Vec2& getPosVar() const { return config_.posVar; }
    void setStartColor(const Color4F& c) { config_.startColor = c; }
    void setEndColor(const Color4F& c) { config_.endColor = c; }
    void setBlendMode(BlendMode mode) { config_.blendMode = mode; }
    BlendMode getBlendMode() const { return config_.blendMode; }
    void setTexture(Texture* texture);
    Texture* getTexture() const { return texture_.get(); }
    const Config& getConfig() const { return config_; }

    void onEnter() override;
    void update(float dt) override;
    void draw(Renderer& renderer, const AffineTransform& transform) override;

private:
    struct Particle {
        Vec2 pos;         // offset from the birth point, in the system's space
        Vec2 birthWorld;  // FREE: the emitter's world position at birth
        Color4F color, deltaColor;
        float size = 0, deltaSize = 0;
        float rotation = 0, deltaRotation = 0;
        float timeToLive = 0;
        // Gravity mode.
        Vec2 dir;
        float radialAccel = 0, tangentialAccel = 0;
        // Radius mode (angle in radians).
        float angle = 0, degreesPerSecond = 0, radius = 0, deltaRadius = 0;
    };

    void addParticle(const AffineTransform& toWorld);

    Config config_;
    RefPtr<Texture> texture_;
    std::vector<Particle> particles_;
    float emissionRate_ = 0;
    float emitCounter_ = 0;
    float elapsed_ = 0;
    bool active_ = true;
    bool autoRemoveOnFinish_ = false;
    PositionType positionType_ = PositionType::FREE;
    std::vector<Vertex> vertices_;
    std::vector<int> indices_;
};

}  // namespace eng
