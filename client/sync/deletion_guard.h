#pragma once
// The guards against mass deletion and their confirmation by the user.
//
// One session deletes on one side only as many files as the guard allows: no more than a share of
// that side's files and no more than a count (settings under General). A session that would delete
// more deletes nothing on that side and keeps its lists, so the same deletions are found again;
// the empty-root guard holds a session whose root is empty although the last scan held files.
// The user confirms what a guard holds (command line or tray), and the next session then carries
// it out once.

#include <atomic>
#include <cstdint>

namespace quillet {
class ProjectRecord;
struct ClientSettings;
}  // namespace quillet

namespace quillet::sync {

// What a guard holds and what the user has confirmed, as bits of ProjectRecord::heldDeletions and
// ProjectRecord::confirmedDeletions.
namespace guard {
inline constexpr unsigned kLargeDeletion = 1u << 0;
inline constexpr unsigned kEmptyRoot = 1u << 1;
}  // namespace guard

// The share rule counts only from this many deletions on: a small project's few deletions are no
// mass deletion, however large a share they are.
inline constexpr std::int64_t kDeletionShareFloor = 10;

// Whether deleting `deletions` of the `files` one side holds is more than one session may do
// unconfirmed. A limit of 0 switches its rule off.
[[nodiscard]] bool ExceedsDeletionGuard(const ClientSettings& settings, std::int64_t deletions, std::int64_t files);

// The user confirms what the guards hold for the project now (the tray's entry) or the given
// guards (the command line); the next session carries the deletions out once.
void ConfirmHeldDeletions(ProjectRecord& project);
void ConfirmDeletions(ProjectRecord& project, unsigned guards);

}  // namespace quillet::sync
