// Work too long for the event loop (a password's hash, a game's replay) runs
// on the worker pool that main owns; its result comes back to the loop,
// where the stores and the connections are used.
#pragma once

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/post.hpp>

#include <utility>

namespace server {

struct Workers {
    boost::asio::any_io_executor pool;
    boost::asio::any_io_executor loop;
};

// `job()` on the pool, then `done(result)` on the loop. The loop counts as
// busy meanwhile, so that a loop run until its work is done waits for it.
// `job` must own what it uses.
template <class Job, class Done>
void offLoop(const Workers& workers, Job job, Done done) {
    boost::asio::post(workers.pool, [job = std::move(job), done = std::move(done),
                                     busy = boost::asio::make_work_guard(workers.loop)]() mutable {
        auto result = job();
        const auto loop = busy.get_executor();
        // The loop's count of work drops on the loop, once `done` has run.
        boost::asio::post(loop, [done = std::move(done), result = std::move(result), busy = std::move(busy)]() mutable {
            done(std::move(result));
        });
    });
}

}  // namespace server
