#pragma once

#include "engine/Component.h"

#include <string>
#include <string_view>

namespace dt {

// The consent dialog for personalised adverts: shown until answered (and again after a decline),
// pausing the game while it is open; starts the ad networks with the answer.
class ConsentScript : public Component {
public:
    static constexpr std::string_view kTypeName = "ConsentScript";
    static void describe(TypeBuilder<ConsentScript>& t);

    std::string PrivacyPolicy;
    Ref<GameObject> dialog;

    void start() override;
    void onApplicationQuit() override;

    void Yes();
    void No();
    void Decline();
    void openPrivacyPolicy();
    void ShowConsentDialog();

    static bool showConsent(App& app);
    static bool getuserconsent(App& app);

private:
    void closeDialog();
    void initializeAds(bool consent);
};

} // namespace dt
