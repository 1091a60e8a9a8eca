/*
 * Chooses the palette at start and on the player's request, and keeps the choice in the settings
 * store. InitPalette needs the Setting slot filled beforehand to find a remembered palette, while
 * ChoosePalette also repaints the open forms.
 */
#include "flow/PaletteSetting.h"

#include <string>

#include "core/PlayUIForm.h"
#include "flow/MyGameEntry.h"
#include "platform/engine/UIManager.h"
#include "platform/services/Config.h"
#include "platform/services/Log.h"
#include "screens/StartUIForm.h"

namespace numerge::flow {

namespace {

// Without a settings module the palette still applies, but only for this run.
void Remember(core::Palette palette) {
    if (auto* settings = MyGameEntry::Setting) {
        settings->SetString(kPaletteSetting, core::PaletteName(palette));
        settings->Save();
    }
}

std::optional<core::Palette> Named(const std::string& name, const char* where) {
    if (auto palette = core::PaletteFromName(name)) return palette;
    platform::Log::Warning(std::string("Unknown colour palette '") + name + "' " + where +
                           " (default, colorblind or contrast); the default palette is used");
    return std::nullopt;
}

}  // namespace

void InitPalette() {
    // A palette given on the command line ends the search even when its name is unknown: the
    // default is then used, the stored choice is not consulted, and nothing is saved over it.
    if (platform::Config::Has(kPaletteConfigKey)) {
        const auto palette = Named(platform::Config::GetString(kPaletteConfigKey, ""), "on the command line");
        core::SetCurrentPalette(palette.value_or(core::Palette::Default));
        if (palette) Remember(*palette);
        return;
    }
    auto* settings = MyGameEntry::Setting;
    if (settings == nullptr || !settings->HasSetting(kPaletteSetting)) {
        core::SetCurrentPalette(core::Palette::Default);
        return;
    }
    const auto palette = Named(settings->GetString(kPaletteSetting), "in the settings");
    core::SetCurrentPalette(palette.value_or(core::Palette::Default));
}

void ChoosePalette(core::Palette palette) {
    core::SetCurrentPalette(palette);
    Remember(palette);
    // The new palette is already current when the forms repaint. The cast gives null for a form
    // that is not open, which skips it.
    if (auto* play = dynamic_cast<core::PlayUIForm*>(platform::UIManager::GetUIForm("PlayUI")))
        play->RepaintTiles();
    if (auto* start = dynamic_cast<screens::StartUIForm*>(platform::UIManager::GetUIForm("StartUI")))
        start->RepaintTiles();
}

}  // namespace numerge::flow
