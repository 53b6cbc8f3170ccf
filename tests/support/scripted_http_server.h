#pragma once

// A loopback HTTP server for REST tests, on an ephemeral port of 127.0.0.1, answering every method
// and path from a script: per path a queue of answers (status, body, headers, delay, or a dropped
// connection), else the default answer. Every request is recorded. Header-only: an area that uses
// it links cpp-httplib (kavelo_test_area(<area> PkgConfig::HTTPLIB)); its loop starts as the
// stand-in's do (every test area links the stand-in's core).

#include "listening_thread.h"

#include <httplib.h>

#include <QString>

#include <atomic>
#include <chrono>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class ScriptedHttpServer {
public:
    struct Answer {
        Answer(int status = 200, std::string body = "{}", std::string contentType = "application/json", int delayMs = 0)
            : status(status), body(std::move(body)), contentType(std::move(contentType)), delayMs(delayMs)
        {
        }
        int status = 200;
        std::string body;
        std::string contentType = "application/json";
        std::multimap<std::string, std::string> headers;
        int delayMs = 0;
        bool drop = false; // send the headers, then close the connection without the body
    };

    struct Request {
        std::string method;
        std::string path;
        std::string query; // the raw query text
        std::multimap<std::string, std::string, httplib::detail::ci> headers;
        std::string body;
        std::vector<std::string> fileNames; // multipart file parts: "<field>:<filename>:<content>"
        std::map<std::string, std::string> fields; // multipart text parts

        std::string header(const std::string &name) const
        {
            auto it = headers.find(name);
            return it == headers.end() ? std::string() : it->second;
        }
        bool hasHeader(const std::string &name) const { return headers.count(name) > 0; }
    };

    ScriptedHttpServer()
    {
        auto handler = [this](const httplib::Request &req, httplib::Response &res) { handle(req, res); };
        const char *any = R"(/.*)";
        server_.Get(any, handler);
        server_.Post(any, handler);
        server_.Put(any, handler);
        server_.Delete(any, handler);
        server_.Patch(any, handler);
        server_.Options(any, handler);
        // HEAD is answered by the GET handler without a body.
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = standin::startListening(server_);
    }

    ~ScriptedHttpServer()
    {
        server_.stop();
        if (thread_.joinable())
            thread_.join();
    }

    int port() const { return port_; }
    QString baseUrl(const QString &suffix = QStringLiteral("/")) const
    {
        return QStringLiteral("http://127.0.0.1:%1").arg(port_) + suffix;
    }

    void setDefault(Answer a)
    {
        std::lock_guard lock(mutex_);
        default_ = std::move(a);
    }
    // Queues an answer for one path (the path without the query).
    void script(const std::string &path, Answer a)
    {
        std::lock_guard lock(mutex_);
        scripts_[path].push_back(std::move(a));
    }
    std::vector<Request> requests() const
    {
        std::lock_guard lock(mutex_);
        return requests_;
    }
    size_t count(const std::string &path) const
    {
        std::lock_guard lock(mutex_);
        size_t n = 0;
        for (const auto &r : requests_)
            n += r.path == path ? 1 : 0;
        return n;
    }

private:
    void handle(const httplib::Request &req, httplib::Response &res)
    {
        Answer a;
        {
            std::lock_guard lock(mutex_);
            Request r;
            r.method = req.method;
            r.path = req.path;
            const auto q = req.target.find('?');
            r.query = q == std::string::npos ? std::string() : req.target.substr(q + 1);
            for (const auto &h : req.headers)
                r.headers.emplace(h.first, h.second);
            r.body = req.body;
            for (const auto &f : req.files) {
                if (!f.second.filename.empty())
                    r.fileNames.push_back(f.first + ":" + f.second.filename + ":" + f.second.content);
                else
                    r.fields[f.first] = f.second.content;
            }
            requests_.push_back(std::move(r));
            auto it = scripts_.find(req.path);
            if (it != scripts_.end() && !it->second.empty()) {
                a = it->second.front();
                it->second.pop_front();
            } else {
                a = default_;
            }
        }
        if (a.delayMs > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(a.delayMs));
        res.status = a.status;
        for (const auto &h : a.headers)
            res.set_header(h.first.c_str(), h.second);
        if (a.drop) {
            const size_t length = a.body.empty() ? 64 : a.body.size();
            res.set_content_provider(length, a.contentType.c_str(),
                                     [](size_t, size_t, httplib::DataSink &) { return false; });
            return;
        }
        res.set_content(a.body, a.contentType.c_str());
    }

    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
    mutable std::mutex mutex_;
    Answer default_;
    std::map<std::string, std::deque<Answer>> scripts_;
    std::vector<Request> requests_;
};
