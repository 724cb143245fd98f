#include "protocol/transfer_at_hand.h"

#include "platform/random.h"

namespace quillet::protocol {

void TransferAtHand::NewFileKey() { platform::FillRandom(fileKey.data(), fileKey.size()); }

}  // namespace quillet::protocol
