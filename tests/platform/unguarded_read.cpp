// Not a test program: the compiler is run on it and must refuse it (see tests/CMakeLists.txt),
// which shows that the lock annotations are in force under clang.

#include "platform/mutex.h"

class Account {
public:
    void Deposit(int amount) {
        quillet::platform::MutexLock lock(mutex_);
        balance_ += amount;
    }
    // Reads the balance without its mutex.
    [[nodiscard]] int Balance() const { return balance_; }

private:
    quillet::platform::Mutex mutex_;
    int balance_ GUARDED_BY(mutex_) = 0;
};

int main() {
    Account account;
    account.Deposit(1);
    return account.Balance();
}
