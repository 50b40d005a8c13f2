// Sends PostgreSQL cancel requests for statements that missed their deadline. libpq's PQcancel
// waits for the database to take the request, which a stalled database never does, so requests go
// out from a thread of their own instead of the request's. While one waits, later ones queue up to a
// bound; beyond it they are dropped (their connections are closed all the same, and the database's
// own statement_timeout ends what is left).
#pragma once

#include <libpq-fe.h>

#include <memory>

namespace gameserver {

class PostgresCanceller {
public:
    PostgresCanceller();
    // Does not wait for the requests still to send: the sending thread sends them, then ends.
    ~PostgresCanceller();
    PostgresCanceller(const PostgresCanceller&) = delete;
    PostgresCanceller& operator=(const PostgresCanceller&) = delete;

    // Takes ownership of the request (from PQgetCancel; null is ignored).
    void cancel(PGcancel* request);

private:
    struct Queue;
    std::shared_ptr<Queue> queue_;
};

}  // namespace gameserver
