/*
 * Creates a banner at the bottom of the screen, loads it, and shows, hides or reloads it on
 * message. The three banner classes share this path: each overrides kind(), from which Awake,
 * RequestBanner and ShowBanner take the app, unit, request and start behaviour. Only RequestBanner
 * creates the view, so the other methods do nothing before it has run.
 */
#include "ads/AdMobileBanner.h"

#include "ads/AdPlacement.h"
#include "platform/core/Log.h"
#include "platform/core/Reflect.h"

namespace rescate {

RESCATE_REFLECT(AdMobileBanner) {
    r.field("adUnitId", &AdMobileBanner::adUnitId)
        .message<&AdMobileBanner::RequestBanner>("RequestBanner")
        .message<&AdMobileBanner::ShowBanner>("ShowBanner")
        .message<&AdMobileBanner::HideBanner>("HideBanner")
        .message<&AdMobileBanner::Cambio>("Cambio");
}

RESCATE_REFLECT(AdMobileBannerPeque) {
    r.field("mostrando", &AdMobileBannerPeque::mostrando).message<&AdMobileBannerPeque::cambiabanner>("cambiabanner");
}

RESCATE_REFLECT(AdMobileBannerPeque2) {}

void AdMobileBanner::Awake() {
    Kind k = kind();
    if (!adplace::Init(*this, k.appB ? adplace::App::B : adplace::App::A)) return;
    RequestBanner();
    if (k.showAtStart) ShowBanner();
}

void AdMobileBanner::RequestBanner() {
    const AdSettings* s = AdSettings::Find(world());
    if (!s) return;
    Kind k = kind();
    adUnitId = k.secondUnit ? s->bannerUnit2 : s->bannerUnit1;
    // The assignment destroys the view held before, if there was one.
    bannerView = adplace::Sdk(*this).CreateBanner(adUnitId, ads::BannerPosition::Bottom);
    bannerView->LoadAd(k.request);
    if (k.logLoaded) Log::Info("CARGADO BANNER");
}

void AdMobileBanner::ShowBanner() {
    if (!bannerView) return;
    // Read on each show, so a banner that is already loaded can still be refused; the small
    // banners skip this test.
    if (kind().obeysNoBannerFlag && adplace::BannerSuppressed(*this)) return;
    bannerView->Show();
}

void AdMobileBanner::HideBanner() {
    if (bannerView) bannerView->Hide();
}

void AdMobileBanner::Cambio() {
    if (bannerView) bannerView->LoadAd(ads::AdRequest::Untagged());
}

void AdMobileBannerPeque::cambiabanner() {
    if (mostrando) {
        mostrando = false;
        HideBanner();
    } else {
        mostrando = true;
        ShowBanner();
    }
}

}  // namespace rescate
