#pragma once
// The bottom banner of the menus, hidden while the saved no-banner flag is set. The small
// banners share its requests and add a toggle.
#include <memory>
#include <string>

#include "platform/ads/AdsSdk.h"
#include "platform/core/Behaviour.h"

namespace rescate {

class AdMobileBanner : public Behaviour {
    RESCATE_CLASS(AdMobileBanner, Behaviour)
public:
    std::unique_ptr<ads::BannerView> bannerView;
    std::string adUnitId;

    void Awake() override;
    void RequestBanner();
    void ShowBanner();
    void HideBanner();
    void Cambio();

protected:
    // What differs between the three banners.
    struct Kind {
        bool appB = false;
        bool secondUnit = false;
        ads::AdRequest request;
        bool logLoaded = true;
        bool showAtStart = true;
        bool obeysNoBannerFlag = true;
    };
    virtual Kind kind() const { return {false, false, ads::AdRequest::ChildDirected(false), true, true, true}; }
};

// A small banner that a button shows and hides.
class AdMobileBannerPeque : public AdMobileBanner {
    RESCATE_CLASS(AdMobileBannerPeque, AdMobileBanner)
public:
    bool mostrando = false;  // the banner is visible
    void cambiabanner();

protected:
    Kind kind() const override { return {false, false, ads::AdRequest::Untagged(), false, false, false}; }
};

// The second small banner, requested for child-directed treatment.
class AdMobileBannerPeque2 : public AdMobileBannerPeque {
    RESCATE_CLASS(AdMobileBannerPeque2, AdMobileBannerPeque)

protected:
    Kind kind() const override { return {true, true, ads::AdRequest::ChildDirected(true), true, true, false}; }
};

}  // namespace rescate
