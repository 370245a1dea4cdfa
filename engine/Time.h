#pragma once

#include <cstdint>

namespace dt {

// The clocks of one app. Real time is simulated: frames have a fixed real length, so runs are
// deterministic whatever the machine does.
class Time {
public:
    static constexpr double kFixedDeltaTime = 0.02;
    // Waits and fixed steps compare clocks with this slack so that 2 s at 60 frames per second is
    // exactly 120 frames despite rounding.
    static constexpr double kTolerance = 1e-6;

    double frameLength() const { return frameLength_; }
    void setFrameLength(double seconds) { frameLength_ = seconds; }

    double timeScale() const { return timeScale_; }
    void setTimeScale(double scale) { timeScale_ = scale < 0 ? 0 : scale; }

    std::uint64_t frame() const { return frame_; }
    // The frame after the running one; between frames, the one about to run.
    std::uint64_t nextFrame() const { return inFrame_ ? frame_ + 1 : frame_; }
    // Real seconds since the app started, at the start of the current frame.
    double realTime() const { return static_cast<double>(frame_) * frameLength_; }
    // Scaled seconds since the app started, at the start of the current frame.
    double time() const { return scaledTime_; }

    // Scaled length of the current frame, or the fixed step inside a fixed step.
    float deltaTime() const { return inFixedStep_ ? static_cast<float>(kFixedDeltaTime) : static_cast<float>(deltaTime_); }
    float unscaledDeltaTime() const { return static_cast<float>(frameLength_); }
    float fixedDeltaTime() const { return static_cast<float>(kFixedDeltaTime); }
    bool inFixedStep() const { return inFixedStep_; }

    // Frame driver interface (App only).
    void beginFrame()
    {
        deltaTime_ = frameLength_ * timeScale_;
        inFrame_ = true;
    }
    void endFrame()
    {
        scaledTime_ += deltaTime_;
        ++frame_;
        inFrame_ = false;
    }
    void setInFixedStep(bool v) { inFixedStep_ = v; }
    double& fixedAccumulator() { return accumulator_; }
    double frameDelta() const { return deltaTime_; }

private:
    double frameLength_ = 1.0 / 60.0;
    double timeScale_ = 1.0;
    double scaledTime_ = 0.0;
    double deltaTime_ = 0.0;
    double accumulator_ = 0.0;
    std::uint64_t frame_ = 0;
    bool inFrame_ = false;
    bool inFixedStep_ = false;
};

} // namespace dt
