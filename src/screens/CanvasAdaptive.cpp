/*
 * Picks which screen side drives the canvas scale by comparing the screen's ratio with the
 * design's. The constructor adapts once, and Update, called each frame, adapts again when the
 * ratio changes.
 */
#include "screens/CanvasAdaptive.h"

#include "platform/engine/Engine.h"
#include "platform/services/Log.h"
#include "platform/services/NumberText.h"

namespace numerge::screens {

namespace {
std::string Number(float v) {
    return platform::ShortestText(v);
}
}  // namespace

CanvasAdaptive::CanvasAdaptive(CanvasObject& object, float widthFactor, float heightFactor)
    : widthControlsHeightFactor(widthFactor), heightControlsWidthFactor(heightFactor) {
    // Both pointers refer into `object`, which must outlive this component and stay where it is. A
    // fitter already present is kept.
    canvas = &object.scaler;
    if (!object.fitter) object.fitter.emplace();
    aspect = &*object.fitter;
    whRatioConst = canvas->referenceResolution.x / canvas->referenceResolution.y;
    Adapt();
}

float CanvasAdaptive::ScreenRatio() {
    platform::Vec2 screen = platform::Engine::ScreenSize();
    // A screen without height gives 0, which Adapt treats as narrow.
    return screen.y > 0 ? screen.x / screen.y : 0.0f;
}

void CanvasAdaptive::Update() {
    // Exact comparison works because Adapt stores the unrounded result of the same calculation.
    if (ScreenRatio() != AspectWhRatio) Adapt();
}

void CanvasAdaptive::Adapt() {
    float ratio = ScreenRatio();
    // With a 1080 by 1920 reference the limit is 0.5625: a 1080 by 2400 screen (0.45) goes by
    // width, a 1536 by 2048 one (0.75) by height.
    if (ratio <= whRatioConst) {
        canvas->matchWidthOrHeight = widthControlsHeightFactor;
        aspect->aspectMode = AspectRatioFitter::AspectMode::WidthControlsHeight;
    } else {
        canvas->matchWidthOrHeight = heightControlsWidthFactor;
        aspect->aspectMode = AspectRatioFitter::AspectMode::HeightControlsWidth;
    }
    aspect->aspectRatio = ratio;
    AspectWhRatio = ratio;
    ++m_adaptations;
    std::string line = DesignResolutionInfo(canvas->referenceResolution, platform::Engine::ScreenSize());
    // Each adaptation gets its own delayed line, even when two come within a second.
    platform::Scheduler::Invoke(*this, "LogDesignResolution" + std::to_string(m_adaptations), 1.0f,
                                [line] { platform::Log::Info(line); });
}

std::string CanvasAdaptive::DesignResolutionInfo(platform::Vec2 reference, platform::Vec2 screen) {
    return "DesignResolutionInfo:{designWidth=" + Number(reference.x) +
           ", designHeight=" + Number(reference.y) + " , scaleX=0，scaleY=0，scaleWidth=" + Number(screen.x) +
           ", scaleHeight=" + Number(screen.y) + "}";
}

}  // namespace numerge::screens
