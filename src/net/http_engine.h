// Inside the HTTP engine: the libcurl side of a running task, and the one worker thread that
// drives every task through a libcurl multi handle with its pools of kept connections. Only
// http_task.cpp and http_engine.cpp include this.
#pragma once

#include <curl/curl.h>

#include <chrono>
#include <cstdint>
#include <string>

#include "net/http_task.h"

namespace ludora {

// Failure numbers as the WinHTTP client reported them; support staff know these.
constexpr long kErrInvalidParameter = 87;
constexpr long kErrTimeout = 12002;
constexpr long kErrInternal = 12004;
constexpr long kErrInvalidUrl = 12005;
constexpr long kErrUnrecognizedScheme = 12006;
constexpr long kErrNameNotResolved = 12007;
constexpr long kErrCancelled = 12017;
constexpr long kErrCannotConnect = 12029;
constexpr long kErrConnectionError = 12030;
constexpr long kErrInvalidServerResponse = 12152;
constexpr long kErrSecureFailure = 12175;

// The failure number of a libcurl result.
long MapCurlError(CURLcode code);

struct ConnectionPool;

struct HttpTask::Transfer {
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    std::string url;
    std::string agent;
    std::string proxy;
    std::string caFile;
    std::string headerLine;  // a header line split across callbacks
    std::string location;    // the redirect target the current header block names
    int redirects = 0;
    // The stall watch: when anything last moved (a connection made, a header line, body
    // bytes either way), and the byte counts seen then.
    std::chrono::steady_clock::time_point lastMove = std::chrono::steady_clock::now();
    curl_off_t seenDown = 0;
    curl_off_t seenUp = 0;
    // Requests handed to a connection so far, and how many of them repeated the request
    // after a kept connection died under it (see OnSend).
    int sends = 0;
    int repeats = 0;
    ConnectionPool* pool = nullptr;  // the engine's, while the transfer runs

    static int ProgressThunk(void* user, curl_off_t, curl_off_t down, curl_off_t, curl_off_t up) {
        return static_cast<HttpTask*>(user)->OnProgress(down, up) ? 0 : 1;
    }
    static int ConnectedThunk(void* user, char*, char*, int, int) {
        return static_cast<HttpTask*>(user)->OnSend() ? CURL_PREREQFUNC_OK : CURL_PREREQFUNC_ABORT;
    }

    ~Transfer() {
        if (easy != nullptr) {
            curl_easy_cleanup(easy);
        }
        curl_slist_free_all(headers);
    }
};

// The engine's worker, started by the first task that runs.
void EngineAdd(HttpTask* task);
void EngineCancel(std::uint64_t id);
// These two leave an engine that has not started alone.
void EngineProxyChanged(const ProxySettings& now);
void EngineWake();

}  // namespace ludora
