#include "shared/site_settings.h"

namespace quillet {

// These values are also written into the shipped config/QuilletSite.xml; keep both the same.
SiteSettings SiteSettings::BuiltIn() {
    SiteSettings s;
    s.storedTextKey = "Qv7mT2pLx9Rk4wNe";
    s.storedTextMask = 90;
    s.passwordSaltPrefix = "hW3rqZt";
    s.passwordSaltSuffix = "p8Lmv";
    s.sessionKeyPrefix = "Sk4QnB7xR2tLw9Hc";
    s.relayKeyPrefix = "Rl5yKd";
    s.relayKeyMiddle = "m3XqP8vT2nJw";
    s.relayKeySuffix = "G7hZc";
    s.preConfigKeyPrefix = "Pc6tWq2M";
    s.preConfigKeySuffix = "y9Rb4K";
    s.discoveryMask = "3f9a1c7e5b2d8046a1e9c3f75d2b8e60";
    s.setupKey54 = {"Ub7q", "Xe2Mn"};
    s.setupKey52 = {"Vr4Kp", "Hs8tLw"};
    s.setupKey51 = {"Mi3Jd", "Qz6Fy"};
    s.setupKey45 = {"St9Bc", "Nw2Ga"};
    s.setupKey46 = {"Fc5R", "Lo7Tv"};
    s.setupKey44 = {"Up1Ek", "Dg4YmZ"};
    s.presetGlobalKey = "Kq8Wv3Lr6Tn2Bx5";
    s.webServiceUrl = "https://www.quillet.example";
    s.relayDirectoryUrl = "https://relay.quillet.example";
    s.vendorWebsite = "https://www.quillet.example";
    s.vendorDomain = "quillet.example";
    return s;
}

}  // namespace quillet
