#pragma once

#include <atomic>
#include <cstddef>
#include <memory>
#include <string>

namespace web::detail {

// What one page job may spend: the CPU time of its thread, until its load is given up. litehtml cannot
// be interrupted, so the job checks its budget from the places litehtml calls back into — every
// selector test, every box laid out, every text measured or drawn — and is abandoned there by a thrown
// PageBudget::Exceeded, which the job catches; the document it worked on is thrown away. A page's memory
// is bounded before it is parsed (see MarkupScan).
class PageBudget {
public:
    static constexpr double kCpuSeconds = 4;

    // Thrown out of litehtml when the job is over its budget or its load was given up.
    struct Exceeded {
        std::string reason;
        bool cancelled = false;  // given up, not over its budget
    };

    // The budget of the job on this thread while it lives; jobs do not nest.
    class Scope {
    public:
        explicit Scope(std::shared_ptr<const std::atomic<bool>> cancelled);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;
    };

    // Page thread: throws Exceeded when the job has spent its budget or was cancelled. Cheap enough to
    // call per selector test; outside a Scope it does nothing.
    static void check();

    // The CPU seconds a job may spend from now on (tests make it small); kCpuSeconds by default.
    static void setCpuSeconds(double seconds);
    static double cpuSeconds();
};

}  // namespace web::detail
