/*
 * Runs the HTTP client against a loopback server and checks how requests complete, fail, time out,
 * are cancelled and are abandoned. Completions are posted to a task queue, the director's unless a
 * test sets another, and the tests play the main thread's part by running that queue, mostly
 * through pumpUntil(). The fixture's send() stores each response in done_ with the thread its
 * callback ran on, so result and thread can both be checked. Timeouts are set on the client
 * singleton and apply to requests sent afterwards, so a test sets them before it sends.
 */
#include "engine/services/HttpClient.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/app/Director.h"
#include "support/LoopbackHttpServer.h"

namespace {

using namespace std::chrono_literals;

// The test server's routes:
//   /echo  200 with the method, the X-Test and Content-Type headers and the body, one per line
//   /fail  500 "oops"      /empty  200 with no body      /hang  reads the request, never answers
//   /headers  200 with the header field X-Backup-Version: 7
class TestServer : public LoopbackHttpServer {
public:
    // route is static, so it can be handed to the base constructor before this object is built.
    TestServer() : LoopbackHttpServer(route) {}
    std::string url(const std::string& path) const { return baseUrl() + path; }
    int requestsSeen() const { return static_cast<int>(requests().size()); }

private:
    static Reply route(const Request& request) {
        // A held request still counts in requestsSeen(), which lets a test wait until the server
        // has it before acting on the transfer.
        if (request.path == "/hang") return {0, {}, true};
        // A part that the request lacks leaves its line empty: a GET with "X-Test: one" and
        // nothing else comes back as "GET\none\n\n".
        if (request.path == "/echo")
            return {200, request.method + "\n" + request.header("X-Test") + "\n" + request.contentType +
                             "\n" + request.body};
        if (request.path == "/fail") return {500, "oops"};
        if (request.path == "/empty") return {200, {}};
        if (request.path == "/headers") return {200, "x", false, "X-Backup-Version: 7\r\n"};
        return {404, {}};
    }
};

// Holds a copy of the response, so tests can read it after the callback has returned.
struct Completion {
    eng::HttpResponse response;
    std::thread::id thread;
};

class HttpClientTest : public ::testing::Test {
protected:
    // The second value bounds the request as a whole. Tests that need other limits set them again
    // before sending.
    void SetUp() override { eng::HttpClient::getInstance()->setTimeouts(2.0, 5.0); }
    void TearDown() override {
        // The client is destroyed before the queue is run, so tasks it left there are cleared
        // while the fixture, which their callbacks capture, still exists. The director is not
        // destroyed between these tests, and anything left in its queue would run in the next one.
        eng::HttpClient::destroyInstance();
        eng::Director::getInstance()->getTaskQueue().runPending();
    }

    eng::HttpRequestHandle send(eng::HttpRequest::Type type, const std::string& url, const std::string& tag,
                                std::vector<std::string> headers = {}, std::string body = {}) {
        eng::HttpRequest request;
        request.setRequestType(type);
        request.setUrl(url);
        request.setTag(tag);
        request.setHeaders(std::move(headers));
        request.setRequestData(std::move(body));
        request.setResponseCallback([this](const eng::HttpResponse& response) {
            done_.push_back({response, std::this_thread::get_id()});
        });
        return eng::HttpClient::getInstance()->send(std::move(request));
    }

    // Runs main-thread tasks as frames do until the condition holds or a few seconds pass.
    bool pumpUntil(const std::function<bool()>& condition) {
        const auto deadline = std::chrono::steady_clock::now() + 8s;
        // The condition is tested before the deadline, so one that comes true at the last moment
        // still counts. If it already holds, no tasks are run at all.
        while (!condition()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            // Response callbacks run inside this call, on the calling thread, so done_ needs no
            // lock.
            eng::Director::getInstance()->getTaskQueue().runPending();
            std::this_thread::sleep_for(1ms);
        }
        return true;
    }

    // The result points into done_ and may become invalid when another completion is added, so
    // pump first and look up afterwards. If a tag occurs more than once, the first one heard is
    // returned.
    const Completion* find(const std::string& tag) const {
        for (const Completion& completion : done_) {
            if (completion.response.getTag() == tag) return &completion;
        }
        return nullptr;
    }

    std::vector<Completion> done_;
};

TEST_F(HttpClientTest, GetAndPostCarryHeadersAndBodyAndCompleteOnTheMainThread) {
    TestServer server;
    send(eng::HttpRequest::Type::GET, server.url("/echo"), "get", {"X-Test: one"});
    send(eng::HttpRequest::Type::POST, server.url("/echo"), "post",
         {"Content-Type: application/x-www-form-urlencoded"}, "userId=12&userData1=a%2bb%3d");
    // The two may finish in either order, so the answers are looked up by tag and not by position.
    ASSERT_TRUE(pumpUntil([&] { return done_.size() == 2; }));

    const Completion* get = find("get");
    ASSERT_NE(get, nullptr);
    EXPECT_TRUE(get->response.isSucceed());
    EXPECT_EQ(get->response.getResponseCode(), 200);
    EXPECT_EQ(get->response.getResponseData(), "GET\none\n\n");
    EXPECT_EQ(get->thread, std::this_thread::get_id());

    const Completion* post = find("post");
    ASSERT_NE(post, nullptr);
    EXPECT_TRUE(post->response.isSucceed());
    // The percent escapes come back as they were sent: the client neither decodes the body nor
    // encodes it a second time.
    EXPECT_EQ(post->response.getResponseData(),
              "POST\n\napplication/x-www-form-urlencoded\nuserId=12&userData1=a%2bb%3d");
    EXPECT_EQ(post->thread, std::this_thread::get_id());
}

TEST_F(HttpClientTest, TheAnswersHeaderFieldsAreReadByNameIgnoringCase) {
    TestServer server;
    send(eng::HttpRequest::Type::GET, server.url("/headers"), "headers");
    ASSERT_TRUE(pumpUntil([&] { return done_.size() == 1; }));
    const eng::HttpResponse& response = done_.front().response;
    EXPECT_EQ(response.getResponseHeader("X-Backup-Version"), "7");
    EXPECT_EQ(response.getResponseHeader("x-backup-version"), "7");
    // A field that the answer lacks reads as an empty string, not as an error.
    EXPECT_EQ(response.getResponseHeader("X-Backup-Received-At"), "");
}

TEST_F(HttpClientTest, FailuresAreReportedWithStatusAndError) {
    TestServer server;
    struct Case {
        std::string tag;
        std::string url;
        double totalTimeout;
        bool succeed;
        long status;
        std::string body;
    };
    // Success and status are separate. "oops" arrives whole with status 500 and still counts as a
    // failure, while an empty body with 200 is a success. Where no HTTP answer came, be it a
    // timeout, a refused connection or a URL that is not HTTP, the status is 0.
    const std::vector<Case> cases = {
        {"error status", server.url("/fail"), 5.0, false, 500, "oops"},
        {"empty body", server.url("/empty"), 5.0, true, 200, ""},
        {"no answer", server.url("/hang"), 0.3, false, 0, ""},
        {"refused", LoopbackHttpServer::refusedUrl() + "/time/", 5.0, false, 0, ""},
        {"not http", "file:///etc/hostname", 5.0, false, 0, ""},
    };
    for (const Case& c : cases) {
        // A request keeps the limits in force when it was sent, so "no answer" ends after 0.3 s
        // while the cases around it have 5 s, although all are sent before any is waited for.
        eng::HttpClient::getInstance()->setTimeouts(1.0, c.totalTimeout);
        send(eng::HttpRequest::Type::GET, c.url, c.tag);
    }
    ASSERT_TRUE(pumpUntil([&] { return done_.size() == cases.size(); }));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        const Completion* completion = find(c.tag);
        ASSERT_NE(completion, nullptr);
        EXPECT_EQ(completion->response.isSucceed(), c.succeed);
        EXPECT_EQ(completion->response.getResponseCode(), c.status);
        EXPECT_EQ(completion->response.getResponseData(), c.body);
        // The error text is filled exactly when the request failed, and that includes the 500,
        // which did bring an answer.
        EXPECT_EQ(completion->response.getErrorBuffer().empty(), c.succeed);
        EXPECT_EQ(completion->thread, std::this_thread::get_id());
    }
}

TEST_F(HttpClientTest, CompletionsWaitForTheTaskQueueAndArriveOnceEach) {
    TestServer server;
    constexpr int kRequests = 24;
    const char* paths[] = {"/echo", "/fail", "/empty"};
    for (int i = 0; i < kRequests; ++i) {
        // i % 2 and i % 3 together pair both methods with all three paths; 24 requests cover each
        // of the six pairs four times.
        send(i % 2 ? eng::HttpRequest::Type::POST : eng::HttpRequest::Type::GET, server.url(paths[i % 3]),
             std::to_string(i), {}, "n=" + std::to_string(i));
    }
    // Nothing runs behind the main thread's back: with every answer in, no callback has run yet.
    const auto deadline = std::chrono::steady_clock::now() + 8s;
    // Only watches the queue. pumpUntil() would not do here, because it runs the callbacks whose
    // absence is checked next.
    while (eng::Director::getInstance()->getTaskQueue().pendingCount() < kRequests &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(1ms);
    }
    EXPECT_TRUE(done_.empty());
    // A request counts as in flight until its callback has had its turn, not just until the answer
    // is in.
    EXPECT_EQ(eng::HttpClient::getInstance()->requestsInFlight(), kRequests) << "answered, not yet heard";
    // At least, not exactly: a duplicate completion should reach the counting below rather than
    // make this wait run out. The extra runPending() then gives a late duplicate the chance to
    // show up.
    ASSERT_TRUE(pumpUntil([&] { return done_.size() >= kRequests; }));
    eng::Director::getInstance()->getTaskQueue().runPending();

    std::map<std::string, int> seen;
    for (const Completion& completion : done_) {
        ++seen[completion.response.getTag()];
        EXPECT_EQ(completion.thread, std::this_thread::get_id());
    }
    ASSERT_EQ(seen.size(), static_cast<size_t>(kRequests));
    for (const auto& [tag, count] : seen)
        EXPECT_EQ(count, 1) << tag;
    EXPECT_EQ(server.requestsSeen(), kRequests);
    EXPECT_EQ(eng::HttpClient::getInstance()->requestsInFlight(), 0);
}

TEST_F(HttpClientTest, ShutdownAbandonsPendingRequestsAndJoinsTheWorker) {
    TestServer server;
    eng::HttpClient::getInstance()->setTimeouts(5.0, 30.0);
    send(eng::HttpRequest::Type::GET, server.url("/hang"), "in flight");
    // Waits until the server has the request, so that shutdown() meets a transfer that is really
    // under way.
    ASSERT_TRUE(pumpUntil([&] { return server.requestsSeen() == 1; }));
    // Just sent: still queued or barely on their way.
    for (int i = 0; i < 5; ++i)
        send(eng::HttpRequest::Type::GET, server.url("/echo"), "just sent");

    // Returns long before the 30 s timeout of the request in flight.
    eng::HttpClient::getInstance()->shutdown();
    // Runs whatever is still queued: even if a "just sent" request was already answered, its
    // callback must not be heard after the shutdown.
    eng::Director::getInstance()->getTaskQueue().runPending();
    EXPECT_TRUE(done_.empty());
    EXPECT_EQ(eng::HttpClient::getInstance()->requestsInFlight(), 0);

    // The client starts again on the next request.
    send(eng::HttpRequest::Type::GET, server.url("/empty"), "after");
    ASSERT_TRUE(pumpUntil([&] { return !done_.empty(); }));
    // Exactly one: restarting the client does not bring back the requests abandoned before.
    EXPECT_EQ(done_.size(), 1u);
    EXPECT_EQ(done_[0].response.getTag(), "after");
    EXPECT_TRUE(done_[0].response.isSucceed());
}

// A request the server holds (a slow upload) delays no other, and each ends by its own timeout.
TEST_F(HttpClientTest, RequestsRunSideBySideEachWithItsOwnTimeout) {
    TestServer server;
    eng::HttpClient* client = eng::HttpClient::getInstance();
    client->setTimeouts(1.0, 30.0);
    send(eng::HttpRequest::Type::POST, server.url("/hang"), "held", {}, "userId=1");
    ASSERT_TRUE(pumpUntil([&] { return server.requestsSeen() == 1; }));
    // Affects later sends only: "held" keeps its 30 s, "short" gets 0.3 s, and "answered" gets 30
    // s again.
    client->setTimeouts(1.0, 0.3);
    send(eng::HttpRequest::Type::GET, server.url("/hang"), "short");
    client->setTimeouts(1.0, 30.0);
    send(eng::HttpRequest::Type::GET, server.url("/echo"), "answered");
    // A client that worked through its requests one by one would leave these two behind "held" for
    // up to 30 s, past the 8 s after which pumpUntil() gives up.
    ASSERT_TRUE(pumpUntil([&] { return find("answered") && find("short"); }));
    EXPECT_TRUE(find("answered")->response.isSucceed());
    EXPECT_FALSE(find("short")->response.isSucceed());
    EXPECT_EQ(find("held"), nullptr) << "the held request is still on its way";
    EXPECT_EQ(client->requestsInFlight(), 1);
}

// What a callback holds (a retained node, say) must be let go on the main thread, including when the
// request is abandoned in flight.
TEST_F(HttpClientTest, WhatACallbackHoldsIsReleasedOnTheMainThread) {
    // Records the thread on which it is destroyed. The callback holds it through a shared_ptr, so
    // copies of the callback share one Held and the entry is made once, when the last copy goes.
    struct Held {
        explicit Held(std::vector<std::thread::id>* list) : releasedOn(list) {}
        std::vector<std::thread::id>* releasedOn;
        ~Held() { releasedOn->push_back(std::this_thread::get_id()); }
    };
    std::vector<std::thread::id> releasedOn;
    TestServer server;
    eng::HttpClient::getInstance()->setTimeouts(5.0, 30.0);
    // The two paths cover both ways out: the callback for "/empty" is let go after it has run, the
    // one for "/hang" without having run.
    for (const char* path : {"/empty", "/hang"}) {
        eng::HttpRequest request;
        request.setUrl(server.url(path));
        request.setResponseCallback(
            [held = std::make_shared<Held>(&releasedOn)](const eng::HttpResponse&) { (void)held; });
        eng::HttpClient::getInstance()->send(std::move(request));
    }
    // Both conditions are needed: the first callback must be released already, and the hanging
    // request must have reached the server, so that the shutdown below abandons it in flight.
    ASSERT_TRUE(pumpUntil([&] { return server.requestsSeen() == 2 && releasedOn.size() == 1; }));
    eng::HttpClient::getInstance()->shutdown();
    // The queue is not run after shutdown(), so the second release has to have happened by the
    // time that call returned.
    ASSERT_EQ(releasedOn.size(), 2u);
    EXPECT_EQ(releasedOn[0], std::this_thread::get_id());
    EXPECT_EQ(releasedOn[1], std::this_thread::get_id());
}

TEST_F(HttpClientTest, ACancelledRequestIsNeverHeardFrom) {
    TestServer server;
    eng::HttpClient* client = eng::HttpClient::getInstance();
    client->setTimeouts(5.0, 30.0);
    eng::HttpRequestHandle inFlight = send(eng::HttpRequest::Type::GET, server.url("/hang"), "in flight");
    ASSERT_TRUE(pumpUntil([&] { return server.requestsSeen() == 1; }));
    inFlight.cancel();
    EXPECT_TRUE(inFlight.isCancelled());
    // Cancels through the temporary handle right after sending, when the request may not have
    // reached the server yet. The next line drops its handle without cancelling, and that request
    // still completes.
    send(eng::HttpRequest::Type::GET, server.url("/echo"), "cancelled at once").cancel();
    send(eng::HttpRequest::Type::GET, server.url("/echo"), "kept");
    // The hanging transfer is let go at once rather than after its 30 s.
    ASSERT_TRUE(pumpUntil([&] { return client->requestsInFlight() == 0; }));
    ASSERT_EQ(done_.size(), 1u);
    EXPECT_EQ(done_[0].response.getTag(), "kept");

    // Answered and waiting for the main thread: cancelled now, it is still never heard.
    eng::HttpRequestHandle answered = send(eng::HttpRequest::Type::GET, server.url("/empty"), "answered");
    const auto deadline = std::chrono::steady_clock::now() + 8s;
    // Waiting without running the queue leaves the answer posted but unheard. cancel() must
    // therefore also hold back a completion that is already in the queue.
    while (eng::Director::getInstance()->getTaskQueue().pendingCount() == 0 &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(1ms);
    }
    answered.cancel();
    eng::Director::getInstance()->getTaskQueue().runPending();
    // Still the one completion from before: the queued answer was passed over when the queue ran.
    EXPECT_EQ(done_.size(), 1u);
    eng::HttpRequestHandle().cancel();  // an empty handle is harmless
}

TEST_F(HttpClientTest, ACompletionGoesToTheTaskQueueSetWhenItIsPosted) {
    TestServer server;
    eng::TaskQueue atSend;
    eng::TaskQueue atCompletion;
    // The request completes by timing out after 0.4 s, which leaves time to swap the queues while
    // it is in flight. A timeout is posted like any other completion.
    eng::HttpClient::getInstance()->setTimeouts(1.0, 0.4);
    // pumpUntil() runs the director's queue and neither of these two, so the completion is not
    // heard until the test runs its queue itself.
    eng::HttpClient::getInstance()->setTaskQueue(&atSend);
    send(eng::HttpRequest::Type::GET, server.url("/hang"), "late");
    ASSERT_TRUE(pumpUntil([&] { return server.requestsSeen() == 1; }));
    // Replaced (the old queue's owner going away) while the request is in flight.
    eng::HttpClient::getInstance()->setTaskQueue(&atCompletion);
    const auto deadline = std::chrono::steady_clock::now() + 8s;
    while (atCompletion.pendingCount() == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(1ms);
    // The queue set at the time of sending gets nothing, so its owner can replace it while
    // requests are still under way.
    EXPECT_EQ(atSend.pendingCount(), 0u);
    EXPECT_EQ(atCompletion.runPending(), 1u);
    ASSERT_EQ(done_.size(), 1u);
    EXPECT_EQ(done_[0].response.getTag(), "late");
    // Both queues are locals of this test, so the client must not keep a pointer to one of them
    // after the test returns.
    eng::HttpClient::getInstance()->setTaskQueue(nullptr);
}

}  // namespace
