#include "remote/action_runner.h"

#include <memory>

namespace quillet::remote {

ActionRunner::ActionRunner(QObject* parent) : QObject(parent) {
    connect(&runner_, &ui::BackgroundRunner::Finished, this, &ActionRunner::Finished);
}

bool ActionRunner::Start(Work work, Done done) {
    auto result = std::make_shared<protocol::RemoteActionResult>();
    return runner_.Start([result, work = std::move(work)] { *result = work(); },
                         [result, done = std::move(done)] {
                             if (done) done(*result);
                         });
}

}  // namespace quillet::remote
