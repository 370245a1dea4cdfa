/*
 * Asks the player for advert consent and starts the ad networks with the answer. At start, the
 * stored prefs decide between showing the dialog with time stopped and starting the networks at
 * once from the saved consent. The answer buttons close the dialog, store the choice and pass it
 * to the live ad manager. A one-shot pref lets another scene skip this whole step for one start.
 */
#include "game/ads/ConsentScript.h"

#include "engine/App.h"
#include "engine/GameObject.h"
#include "game/ads/AdsManager.h"
#include "game/core/PrefsKeys.h"
#include "engine/Services.h"
#include "engine/SettingsStore.h"

namespace dt {

void ConsentScript::describe(TypeBuilder<ConsentScript>& t)
{
    t.summary("The consent dialog for personalised adverts: shown (time stopped) until answered and again after a "
              "decline; stores \"showConsent\" and \"setConsent\" and starts the ad networks with the answer.");
    t.field("PrivacyPolicy", &ConsentScript::PrivacyPolicy);
    t.field("dialog", &ConsentScript::dialog);
    t.op("Yes", &ConsentScript::Yes);
    t.op("No", &ConsentScript::No);
    t.op("Decline", &ConsentScript::Decline);
    t.op("openPrivacyPolicy", &ConsentScript::openPrivacyPolicy);
    t.op("ShowConsentDialog", &ConsentScript::ShowConsentDialog);
}

// The stored value runs opposite to the name: missing or 0 means still to be asked, 1 means
// answered.
bool ConsentScript::showConsent(App& app) { return app.prefs().getInt(prefs::kShowConsent, 0) == 0; }

// A missing key reads as 0, so no stored answer counts as no consent.
bool ConsentScript::getuserconsent(App& app) { return app.prefs().getInt(prefs::kSetConsent, 0) != 0; }

void ConsentScript::start()
{
    App& a = app();
    a.time().setTimeScale(showConsent(a) ? 0 : 1);
    if (a.prefs().getInt(prefs::kComingFromOtherScene, 0) == 0) {
        if (GameObject* d = dialog.get()) d->setActive(showConsent(a));
        // Networks start here only with an answer on record; otherwise they wait for a button.
        if (!showConsent(a)) {
            bool consent = a.prefs().getInt(prefs::kSetConsent, 0) == 1;
            initializeAds(consent);
            a.log(consent ? "Consent Given as True" : "Consent Given as False");
        }
        a.log("Initailizing start called...");
    }
    // Used up after one start, so the next one goes through the consent step again.
    if (a.prefs().getInt(prefs::kComingFromOtherScene, 0) == 1) a.prefs().setInt(prefs::kComingFromOtherScene, 0);
}

void ConsentScript::onApplicationQuit()
{
    // Prefs outlive the run; a leftover 1 would make the next launch skip the consent step.
    if (app().prefs().getInt(prefs::kComingFromOtherScene, 0) == 1) app().prefs().setInt(prefs::kComingFromOtherScene, 0);
}

void ConsentScript::closeDialog()
{
    app().time().setTimeScale(1);
    if (GameObject* d = dialog.get()) d->setActive(false);
}

void ConsentScript::initializeAds(bool consent)
{
    // The scene is meant to hold the ad manager; without one the networks simply stay off.
    if (AdsManager* m = liveAdsManager(app())) m->Initialize(consent);
}

void ConsentScript::Yes()
{
    closeDialog();
    app().prefs().setInt(prefs::kShowConsent, 1);
    app().prefs().setInt(prefs::kSetConsent, 1);
    initializeAds(true);
    app().log("Consent: Yes pressed Consent Given " + std::to_string(app().prefs().getInt(prefs::kSetConsent, 0)));
}

void ConsentScript::No()
{
    closeDialog();
    app().prefs().setInt(prefs::kShowConsent, 1);
    app().prefs().setInt(prefs::kSetConsent, 0);
    app().log("Consent: No pressed Consent Given " + std::to_string(app().prefs().getInt(prefs::kSetConsent, 0)));
    initializeAds(false);
}

// Unlike No, this leaves kShowConsent alone, so while that is still 0 a later start asks again.
void ConsentScript::Decline()
{
    closeDialog();
    app().prefs().setInt(prefs::kSetConsent, 0);
    app().log("Consent: Decline pressed Consent Given " + std::to_string(app().prefs().getInt(prefs::kSetConsent, 0)));
    initializeAds(false);
}

void ConsentScript::openPrivacyPolicy()
{
    app().prefs().setInt(prefs::kShowConsent, 1);
    app().browser().openUrl(PrivacyPolicy);
}

void ConsentScript::ShowConsentDialog()
{
    if (GameObject* d = dialog.get()) d->setActive(true);
}

} // namespace dt
