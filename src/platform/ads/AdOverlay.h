#pragma once
// How a simulated ad looks in the window: a UI canvas over everything else. Full-screen ads
// dim the game, show a card, a countdown and a close button; banners are a strip on an edge.
#include <functional>
#include <string>

#include "platform/core/Handle.h"

namespace rescate {
class GameObject;
class World;
}

namespace rescate::ads {

enum class BannerPosition;

class AdOverlay {
public:
    explicit AdOverlay(World& world) : world_(world) {}
    ~AdOverlay();

    void ShowFullScreen(bool video, const std::string& unitId, std::function<void()> onClose,
                        std::function<void()> onClick);
    // `seconds` left of the countdown; `closable` enables the close button.
    void SetCountdown(bool video, float seconds, bool closable);
    void Hide();
    GameObject* root() const { return root_.get(); }

    static GameObject* BuildBanner(World& world, BannerPosition position, const std::string& unitId);

private:
    World& world_;
    Ref<GameObject> root_;
    Ref<GameObject> countdown_;
    Ref<GameObject> close_;
    int shownSeconds_ = -1;
    int shownState_ = -1;
};

}  // namespace rescate::ads
