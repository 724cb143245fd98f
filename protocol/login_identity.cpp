#include "protocol/login_identity.h"

#include "protocol/session.h"

namespace quillet::protocol {

void LoginIdentity::Assign(const SessionTexts& texts) {
    projectName = texts.projectName;
    elementName = texts.elementName;
    userName = texts.userName;
    userPassword = texts.userPassword;
    clientName = texts.clientName;
}

bool LoginIdentity::Complete() const {
    return !projectName.empty() && !userName.empty() && !userPassword.empty() && !clientName.empty();
}

}  // namespace quillet::protocol
