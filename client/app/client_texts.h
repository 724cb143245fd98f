#pragma once
// What every run of QuilletClient without a window reads first: the site settings and the
// message table in the user's language.

#include "shared/message_table.h"
#include "shared/site_settings.h"

#include <memory>

namespace quillet::app {

struct ClientTexts {
    SiteSettings site;
    MessageTable messages;
};

// null, with the reason on standard error, when the site settings are refused.
[[nodiscard]] std::unique_ptr<ClientTexts> LoadClientTexts();

}  // namespace quillet::app
