/*
 * Checks how correction requests are run, replaced, stopped and reported on background threads,
 * first on the bare workers and then through a whole platform. The worker tests hold a run at a
 * gate, so that a request can arrive or a stop can happen at a known moment. Each request carries
 * an entry of a progress log as its callback context, and the tests wait for the final report
 * there before they judge the outcome. The log and the run records must therefore outlive the
 * worker that writes to them. The platform tests compare picture bytes as well, to tell a
 * published result from a dropped one.
 */
#include <gtest/gtest.h>

#include <condition_variable>
#include <cstring>
#include <mutex>
#include <vector>

#include "platform/base/imagebuffer.h"
#include "platform/correctionworker.h"
#include "platform/workerthread.h"
#include "tests/platform/fixtures/platform_fixtures.h"
#include "tests/support/tempdir.h"

namespace {

// A gate the test opens to let a blocked procedure go on.
class Gate {
public:
  void open() {
    std::lock_guard<std::mutex> lock(m_lock);
    m_open = true;
    m_changed.notify_all();
  }
  void pass() {
    std::unique_lock<std::mutex> lock(m_lock);
    // The predicate covers an open() that came before the wait, and spurious wake-ups. Nothing
    // sets m_open back, so once opened the gate lets later callers straight through.
    m_changed.wait(lock, [this] { return m_open; });
  }

private:
  std::mutex m_lock;
  std::condition_variable m_changed;
  bool m_open = false;
};

// Records which requests the worker ran and lets the first run block until released.
struct Runs {
  std::mutex lock;
  std::condition_variable changed;
  // A run adds a null entry here, so only the size carries information: how many runs have begun.
  std::vector<const ProgressLog::Request *> started;
  std::vector<bool> stoppedAtEnd;
  Gate firstRunGate;

  void waitStarted(std::size_t count) {
    std::unique_lock<std::mutex> guard(lock);
    changed.wait(guard, [&] { return started.size() >= count; });
  }
};

// Gives back the request for the worker to own and, through made, the log entry for the test to
// query. The request holds that entry as a raw pointer, so the log has to live longer than the
// request.
std::unique_ptr<CorrectionRequest> request(ProgressLog &log, ProgressLog::Request *&made) {
  made = log.newRequest();
  return std::make_unique<CorrectionRequest>(std::make_unique<EngineParamStack>(4), &ProgressLog::callback,
                                             made);
}

// Builds a procedure that keeps a reference to runs, which is why the tests declare runs before
// the worker: it is then destroyed after it.
CorrectionWorker::Procedure recording(Runs &runs) {
  return [&runs](CorrectionRequest &running) {
    std::size_t index = 0;
    {
      // The lock ends with this block, before the gate. Held any longer, it would keep waitStarted
      // from seeing the new entry, and the test would never get to open the gate.
      std::lock_guard<std::mutex> guard(runs.lock);
      index = runs.started.size();
      runs.started.push_back(nullptr);
      runs.changed.notify_all();
    }
    if (index == 0)
      runs.firstRunGate.pass();
    std::lock_guard<std::mutex> guard(runs.lock);
    runs.stoppedAtEnd.push_back(running.stopRequested());
    // A run that was not stopped publishes its result.
    if (!running.stopRequested())
      running.report(running.total());
  };
}

TEST(PlatformWorkers, RequestArrivingWhileAnotherStartsIsRunLastAndEveryRequestEndsOnce) {
  ProgressLog log;
  Runs runs;
  CorrectionWorker worker(recording(runs));
  ProgressLog::Request *first = nullptr;
  ProgressLog::Request *second = nullptr;
  ProgressLog::Request *third = nullptr;
  worker.submit(request(log, first));
  // Without this wait the second request could replace the first before it had started, and the
  // run counts below would not hold.
  runs.waitStarted(1);
  // Both arrive while the first still runs; the second is replaced by the third before it starts.
  worker.submit(request(log, second));
  worker.submit(request(log, third));
  // Checked while the first run is still blocked, so the replaced request must get its final
  // report without waiting for that run.
  EXPECT_EQ(log.finalCount(second), 1);
  runs.firstRunGate.open();
  log.waitFinal(third);
  worker.wait();

  // Three requests but two runs: the second never reached the procedure. The records are read
  // without their lock, which relies on the wait above.
  ASSERT_EQ(runs.started.size(), 2u);
  EXPECT_TRUE(runs.stoppedAtEnd[0]);
  EXPECT_FALSE(runs.stoppedAtEnd[1]);
  for (const ProgressLog::Request *each : {first, second, third})
    EXPECT_EQ(log.finalCount(each), 1);
  // Stopped and replaced requests say that nothing new was computed; the last one has a result.
  EXPECT_EQ(log.reports(first).back(), std::make_pair(11u, 10u));
  EXPECT_EQ(log.reports(second).back(), std::make_pair(11u, 10u));
  // The 10 of 10 comes from report(total()) in the recording procedure; 11, one past the total,
  // marks a request without a result.
  EXPECT_EQ(log.reports(third).back(), std::make_pair(10u, 10u));
}

TEST(PlatformWorkers, StopEndsTheRunningAndPendingRequestsAndStartsNothing) {
  ProgressLog log;
  Runs runs;
  CorrectionWorker worker(recording(runs));
  ProgressLog::Request *running = nullptr;
  ProgressLog::Request *pending = nullptr;
  worker.submit(request(log, running));
  runs.waitStarted(1);
  worker.submit(request(log, pending));
  // The stop comes before the gate opens. The other way round, the pending request could start as
  // soon as the first run ended, and two runs would be counted.
  worker.stop();
  runs.firstRunGate.open();
  worker.wait();
  EXPECT_EQ(runs.started.size(), 1u);
  EXPECT_EQ(log.finalCount(running), 1);
  EXPECT_EQ(log.finalCount(pending), 1);
}

TEST(PlatformWorkers, ShutdownJoinsAndLaterRequestsStillGetTheirLastReport) {
  ProgressLog log;
  Runs runs;
  // Opened in advance, as this test needs no blocked run.
  runs.firstRunGate.open();
  // Taken before the worker exists, so returning to this number shows that its thread has ended.
  const int before = processThreadCount();
  auto worker = std::make_unique<CorrectionWorker>(recording(runs));
  ProgressLog::Request *ran = nullptr;
  worker->submit(request(log, ran));
  log.waitFinal(ran);
  worker->shutdown();
  EXPECT_TRUE(threadCountSettlesAt(before)) << processThreadCount() << " threads, " << before << " before";
  ProgressLog::Request *late = nullptr;
  worker->submit(request(log, late));
  // There is no wait before this check: after shutdown the final report must be made within submit
  // itself, and the procedure must not run.
  EXPECT_EQ(log.finalCount(late), 1);
  EXPECT_EQ(runs.started.size(), 1u);
}

TEST(PlatformWorkers, WorkerThreadSkipsAStartWhileRunningAndWaitReturnsAfterTheRun) {
  WorkerThread worker;
  Gate gate;
  int runs = 0;
  ASSERT_TRUE(worker.start([&] {
    gate.pass();
    ++runs;
  }));
  // The closed gate keeps the first procedure running, so this start is refused and its increment
  // is lost: runs is 1 after the wait, not 2.
  EXPECT_FALSE(worker.start([&] { ++runs; }));
  gate.open();
  worker.wait();
  EXPECT_EQ(runs, 1);
  // A finished run leaves the thread usable for another start; join then waits for that one, which
  // brings runs to 2.
  EXPECT_TRUE(worker.start([&] { ++runs; }));
  worker.join();
  EXPECT_EQ(runs, 2);
}

class PlatformAsync : public ::testing::Test {
protected:
  void SetUp() override {
    m_photo = m_folder.file("photo.jpg");
    ASSERT_TRUE(writePhotoJpeg(m_photo, 640, 480));
    m_platform = makePlatform(VTL_PLUGIN_DIR);
    ASSERT_NE(m_platform, nullptr);
    ASSERT_EQ(m_platform->loadImage(m_photo.c_str(), nullptr, 1200, nullptr, nullptr, nullptr), 0);
  }

  // Copies the pixels into a vector so that two pictures can be compared with ==. The check is an
  // EXPECT because ASSERT macros need a function that returns void.
  std::vector<std::uint8_t> corrected(IVTLPlatform &platform) {
    ImageBuffer copy;
    EXPECT_EQ(platform.copyImage(false, true, copy), 0);
    return std::vector<std::uint8_t>(copy.pixels, copy.pixels + copy.byteSize);
  }

  TempDir m_folder;
  std::string m_photo;
  // Outlives the logs, which are locals of the test bodies, so a test that sends it a request
  // waits for the final report before returning.
  PlatformPtr m_platform;
};

TEST_F(PlatformAsync, TenQuickRequestsApplyTheLastParametersAndEachEndsOnce) {
  ProgressLog log;
  std::vector<ProgressLog::Request *> requests;
  for (int i = 0; i < 10; ++i) {
    // Strengths run from 30 to 120, so no request repeats the one before it. The set lasts for one
    // loop turn only, so the call may not rely on the view after it returns.
    ParamSet set = ParamSet::exposure(30 + 10 * i);
    requests.push_back(log.newRequest());
    m_platform->applyCorrectionsAsync(&set.view(), &ProgressLog::callback, requests.back());
  }
  log.waitFinal(requests.back());
  for (ProgressLog::Request *each : requests) {
    log.waitFinal(each);
    EXPECT_EQ(log.finalCount(each), 1);
  }
  EXPECT_EQ(log.reports(requests.back()).back(), std::make_pair(10u, 10u));

  // The same photo corrected synchronously with the last parameters on its own platform.
  PlatformPtr reference = makePlatform(VTL_PLUGIN_DIR);
  ASSERT_EQ(reference->loadImage(m_photo.c_str(), nullptr, 1200, nullptr, nullptr, nullptr), 0);
  ParamSet last = ParamSet::exposure(30 + 10 * 9);
  reference->applyCorrections(&last.view(), nullptr, true);
  ParamSet first = ParamSet::exposure(30);
  PlatformPtr other = makePlatform(VTL_PLUGIN_DIR);
  ASSERT_EQ(other->loadImage(m_photo.c_str(), nullptr, 1200, nullptr, nullptr, nullptr), 0);
  other->applyCorrections(&first.view(), nullptr, true);
  // Guards the next check: if strengths 30 and 120 gave equal bytes, a match with the reference
  // would not prove that the last request won.
  ASSERT_NE(corrected(*reference), corrected(*other)) << "the strengths must give different pictures";
  EXPECT_EQ(corrected(*m_platform), corrected(*reference));
}

TEST_F(PlatformAsync, ProgressRunsFromZeroToTotalAndAnUnchangedRequestReportsTotalPlusOne) {
  ProgressLog log;
  ParamSet set = ParamSet::exposure(80);
  ProgressLog::Request *first = log.newRequest();
  m_platform->applyCorrectionsAsync(&set.view(), &ProgressLog::callback, first);
  log.waitFinal(first);
  const auto reports = log.reports(first);
  // At least the zero, one step in between and the total.
  ASSERT_GE(reports.size(), 3u);
  EXPECT_EQ(reports.front(), std::make_pair(0u, 10u));
  for (std::size_t i = 1; i < reports.size(); ++i)
    EXPECT_GT(reports[i].first, reports[i - 1].first);
  EXPECT_EQ(reports.back(), std::make_pair(10u, 10u));

  const std::vector<std::uint8_t> before = corrected(*m_platform);
  // Same parameters as the request before, so nothing is left to compute and the picture must stay
  // byte for byte the same.
  ProgressLog::Request *again = log.newRequest();
  m_platform->applyCorrectionsAsync(&set.view(), &ProgressLog::callback, again);
  log.waitFinal(again);
  EXPECT_EQ(log.reports(again).back(), std::make_pair(11u, 10u));
  EXPECT_EQ(log.finalCount(again), 1);
  EXPECT_EQ(corrected(*m_platform), before);
}

TEST_F(PlatformAsync, LocalLayersCountTenStepsEachAndReportTheirTotalOnlyAtTheEnd) {
  ProgressLog log;
  ParamSet set = ParamSet::exposure(80);
  // Two active layers on top of the ten steps of a plain request: 10 + 2 * 10 = 30.
  for (int layer : {1, 3}) {
    set.masks[layer].type = 1;
    set.blocks[layer].bGroupFinishing = true;
    set.blocks[layer].bFinishExposure = true;
    set.blocks[layer].iFinishExposure = 20;
  }
  ProgressLog::Request *request = log.newRequest();
  m_platform->applyCorrectionsAsync(&set.view(), &ProgressLog::callback, request);
  log.waitFinal(request);
  const auto reports = log.reports(request);
  ASSERT_GE(reports.size(), 2u);
  // Leaves out the last report. The earlier ones must stay below 30, so that reaching the total
  // can only mean the end.
  for (std::size_t i = 0; i + 1 < reports.size(); ++i) {
    EXPECT_EQ(reports[i].second, 30u);
    EXPECT_LT(reports[i].first, 30u);
  }
  EXPECT_EQ(reports.back(), std::make_pair(30u, 30u));
}

TEST_F(PlatformAsync, NullViewStopsAndStartsNothing) {
  ProgressLog log;
  ParamSet set = ParamSet::exposure(120);
  ProgressLog::Request *stopped = log.newRequest();
  const std::vector<std::uint8_t> before = corrected(*m_platform);
  m_platform->applyCorrectionsAsync(&set.view(), &ProgressLog::callback, stopped);
  m_platform->applyCorrectionsAsync(nullptr, nullptr, nullptr);
  log.waitFinal(stopped);
  EXPECT_EQ(log.finalCount(stopped), 1);
  // Either the request was stopped (nothing published) or it had finished before the stop.
  if (log.reports(stopped).back().first > 10u) {
    // A last report of 11 says that nothing was published, so the picture must equal the copy
    // taken before the request.
    EXPECT_EQ(corrected(*m_platform), before);
  }
  // A later request still runs.
  ProgressLog::Request *later = log.newRequest();
  m_platform->applyCorrectionsAsync(&set.view(), &ProgressLog::callback, later);
  log.waitFinal(later);
  EXPECT_EQ(log.finalCount(later), 1);
}

// Logs the report like the normal callback, but returns true, which asks the correction to stop.
bool stopAtOnce(unsigned current, unsigned total, void *context) {
  ProgressLog::callback(current, total, context);
  return true;
}

TEST_F(PlatformAsync, CallbackAskingToStopAtStepZeroLeavesTheDisplayUnchanged) {
  ProgressLog log;
  ParamSet set = ParamSet::exposure(120);
  const std::vector<std::uint8_t> before = corrected(*m_platform);
  ProgressLog::Request *request = log.newRequest();
  m_platform->applyCorrectionsAsync(&set.view(), &stopAtOnce, request);
  log.waitFinal(request);
  const auto reports = log.reports(request);
  // Step zero and the closing report, nothing else. The callback returns true for the closing one
  // too, and that must not lead to a third.
  ASSERT_EQ(reports.size(), 2u);
  EXPECT_EQ(reports[0], std::make_pair(0u, 10u));
  EXPECT_EQ(reports[1], std::make_pair(11u, 10u));
  EXPECT_EQ(corrected(*m_platform), before);
}

TEST_F(PlatformAsync, ReleaseWithARequestInFlightReportsItAndJoinsEveryWorker) {
  PlatformPtr platform;
  ProgressLog log;
  ProgressLog::Request *request = log.newRequest();
  // The engine's own process-wide helpers start with the first correction; they are not the platform's.
  ParamSet warm = ParamSet::exposure(60);
  m_platform->applyCorrections(&warm.view(), nullptr, true);
  const int before = settledThreadCount();
  {
    platform = makePlatform(VTL_PLUGIN_DIR);
    ASSERT_EQ(platform->loadImage(m_photo.c_str(), nullptr, 1200, nullptr, nullptr, nullptr), 0);
    ParamSet set = ParamSet::exposure(90);
    platform->applyCorrectionsAsync(&set.view(), &ProgressLog::callback, request);
  }
  // Destroys the platform while the log still exists; at the end of the scope the log, declared
  // later, would go first. The final report is checked without a wait, so it must have been made
  // by the time this returns.
  platform.reset();
  EXPECT_EQ(log.finalCount(request), 1);
  EXPECT_TRUE(threadCountSettlesAt(before)) << processThreadCount() << " threads, " << before << " before";
}

} // namespace
