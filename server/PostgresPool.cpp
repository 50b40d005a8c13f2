/*
 * Lends connections under one mutex that guards the idle list and the count of open ones.
 * acquire() takes the most recently returned idle connection or opens a new one, and the lease's
 * destructor hands it to giveBack(), which keeps it or frees its place and wakes one waiter.
 */
#include "server/PostgresPool.h"

#include "server/ServerLog.h"

namespace gameserver {

PostgresPool::Lease::~Lease() {
    if (connection_) pool_->giveBack(std::move(connection_));
}

PostgresPool::PostgresPool(const std::string& url, int capacity, std::chrono::milliseconds statementTimeout)
    : target_(url, statementTimeout), capacity_(capacity) {}

PostgresPool::Lease PostgresPool::acquire(Clock::time_point deadline) {
    std::unique_lock lock(mutex_);
    for (;;) {
        const bool ready =
            available_.wait_until(lock, deadline, [&] { return !idle_.empty() || open_ < capacity_; });
        if (!ready || Clock::now() >= deadline) {
            logLine("postgresql: no free connection by the deadline");
            return {};
        }
        if (idle_.empty()) break;
        std::unique_ptr<PostgresConnection> connection = std::move(idle_.back());
        idle_.pop_back();
        // The check may wait on the database, so it runs unlocked; the connection has left idle_
        // and no other request can take it.
        lock.unlock();
        if (connection->fitForReuse(deadline)) return Lease(this, std::move(connection));
        connection.reset();
        lock.lock();
        // Its place is this request's now: the next idle connection, or a new one.
        --open_;
    }
    // The place is counted before unlocking, so requests opening at the same time cannot exceed
    // capacity_; a failed open returns it below.
    ++open_;
    lock.unlock();
    std::unique_ptr<PostgresConnection> connection = PostgresConnection::open(target_, deadline, canceller_);
    if (connection) return Lease(this, std::move(connection));
    lock.lock();
    --open_;
    available_.notify_one();
    return {};
}

void PostgresPool::giveBack(std::unique_ptr<PostgresConnection> connection) {
    std::lock_guard lock(mutex_);
    if (connection->isOpen()) {
        idle_.push_back(std::move(connection));
    } else {
        --open_;
    }
    available_.notify_one();
}

}  // namespace gameserver
