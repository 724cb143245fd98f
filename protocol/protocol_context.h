#pragma once
// What every connection of this layer borrows from its program: the shared values, the durations,
// the message table and the site settings. All must outlive the connections.

namespace quillet {
class MessageTable;
struct SiteSettings;
}  // namespace quillet

namespace quillet::protocol {

class SharedValues;
struct Timing;

struct ProtocolContext {
    SharedValues& shared;
    const Timing& timing;
    const MessageTable& messages;
    const SiteSettings& site;
};

}  // namespace quillet::protocol
