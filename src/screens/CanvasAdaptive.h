#pragma once
// Keeps the canvas's aspect handling in step with the screen's width-to-height ratio: on a screen as
// narrow as the design or narrower the width controls the height, on a wider one the height controls
// the width. Re-adapts on the first frame the ratio differs, and logs the design resolution 1 s after
// each adaptation.
#include <memory>
#include <optional>
#include <string>

#include "platform/engine/Scheduler.h"
#include "platform/engine/Types.h"

namespace numerge::screens {

struct CanvasScaler {
    platform::Vec2 referenceResolution{platform::kDesignWidth, platform::kDesignHeight};
    // 0 scales by width, 1 by height.
    float matchWidthOrHeight = 0;
};

struct AspectRatioFitter {
    enum class AspectMode { None, WidthControlsHeight, HeightControlsWidth, FitInParent, EnvelopeParent };
    AspectMode aspectMode = AspectMode::None;
    float aspectRatio = 1;
};

// The object the component sits on: a canvas scaler and maybe an aspect-ratio fitter.
struct CanvasObject {
    CanvasScaler scaler;
    std::optional<AspectRatioFitter> fitter;
};

class CanvasAdaptive : public platform::Owner {
public:
    CanvasScaler* canvas = nullptr;
    AspectRatioFitter* aspect = nullptr;
    float whRatioConst = 0;
    float AspectWhRatio = 0;
    float widthControlsHeightFactor = 0;
    float heightControlsWidthFactor = 1;

    // Creation: finds the scaler, finds or adds the fitter, takes the design ratio, adapts.
    explicit CanvasAdaptive(CanvasObject& object, float widthControlsHeightFactor = 0,
                            float heightControlsWidthFactor = 1);
    // Each frame: adapts again when the screen ratio changed.
    void Update();
    void Adapt();
    int AdaptCount() const { return m_adaptations; }

    // The log line written 1 s after an adaptation.
    static std::string DesignResolutionInfo(platform::Vec2 reference, platform::Vec2 screen);

private:
    static float ScreenRatio();
    int m_adaptations = 0;
};

}  // namespace numerge::screens
