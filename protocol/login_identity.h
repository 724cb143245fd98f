#pragma once
// LoginIdentity: whom a ServerConnection signs in as, and for which project. Set by OpenSession
// from the session texts (and projectRoot by its owner); used by the thread that uses the
// connection. userPassword is a secret: it goes into the sealed login body and nowhere else — no
// log line, no text built from this object, names it.

#include <string>

namespace quillet::protocol {

struct SessionTexts;

struct LoginIdentity {
    // Takes the project, element, user, password and client names of texts.
    void Assign(const SessionTexts& texts);
    // Whether every text a login needs is there (the element name may be empty).
    [[nodiscard]] bool Complete() const;

    std::string projectRoot;  // the local folder of the project
    std::string projectName;
    std::string elementName;
    std::string userName;
    std::string userPassword;
    std::string clientName;
};

}  // namespace quillet::protocol
