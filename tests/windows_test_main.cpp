// main() of the test programs in Windows builds, in place of gtest_main.
// GoogleTest's result printers copy every failure and skip message to
// OutputDebugStringA, which raises a structured exception. Wine on an
// emulated i386 (qemu-user) does not come back from unwinding it, so the
// first such message would end the program. Here the default printer prints
// everything as before, but those messages go to stdout alone.
#include <gtest/gtest.h>

#include <cstdio>

namespace {

using testing::TestEventListener;
using testing::TestInfo;
using testing::TestPartResult;
using testing::TestSuite;
using testing::UnitTest;

class StdoutOnlyPrinter : public TestEventListener {
 public:
  explicit StdoutOnlyPrinter(TestEventListener *printer) : printer_(printer) {}
  ~StdoutOnlyPrinter() override { delete printer_; }
  StdoutOnlyPrinter(const StdoutOnlyPrinter &) = delete;
  StdoutOnlyPrinter &operator=(const StdoutOnlyPrinter &) = delete;

  // GoogleTest's own format: "file:line: Failure" (or "Skipped"), then the
  // message.
  void OnTestPartResult(const TestPartResult &result) override {
    if (result.type() == TestPartResult::kSuccess) return;
    const char *file = result.file_name();
    if (file == nullptr) {
      std::printf("unknown file:");
    } else if (result.line_number() < 0) {
      std::printf("%s:", file);
    } else {
      std::printf("%s:%d:", file, result.line_number());
    }
    std::printf(" %s\n%s\n", result.skipped() ? "Skipped" : "Failure",
                result.message());
    std::fflush(stdout);
  }

  void OnTestProgramStart(const UnitTest &u) override {
    printer_->OnTestProgramStart(u);
  }
  void OnTestIterationStart(const UnitTest &u, int i) override {
    printer_->OnTestIterationStart(u, i);
  }
  void OnEnvironmentsSetUpStart(const UnitTest &u) override {
    printer_->OnEnvironmentsSetUpStart(u);
  }
  void OnEnvironmentsSetUpEnd(const UnitTest &u) override {
    printer_->OnEnvironmentsSetUpEnd(u);
  }
  void OnTestSuiteStart(const TestSuite &s) override {
    printer_->OnTestSuiteStart(s);
  }
#ifndef GTEST_REMOVE_LEGACY_TEST_CASEAPI_
  void OnTestCaseStart(const TestSuite &s) override {
    printer_->OnTestCaseStart(s);
  }
#endif
  void OnTestStart(const TestInfo &t) override { printer_->OnTestStart(t); }
  void OnTestDisabled(const TestInfo &t) override {
    printer_->OnTestDisabled(t);
  }
  void OnTestEnd(const TestInfo &t) override { printer_->OnTestEnd(t); }
  void OnTestSuiteEnd(const TestSuite &s) override {
    printer_->OnTestSuiteEnd(s);
  }
#ifndef GTEST_REMOVE_LEGACY_TEST_CASEAPI_
  void OnTestCaseEnd(const TestSuite &s) override {
    printer_->OnTestCaseEnd(s);
  }
#endif
  void OnEnvironmentsTearDownStart(const UnitTest &u) override {
    printer_->OnEnvironmentsTearDownStart(u);
  }
  void OnEnvironmentsTearDownEnd(const UnitTest &u) override {
    printer_->OnEnvironmentsTearDownEnd(u);
  }
  void OnTestIterationEnd(const UnitTest &u, int i) override {
    printer_->OnTestIterationEnd(u, i);
  }
  void OnTestProgramEnd(const UnitTest &u) override {
    printer_->OnTestProgramEnd(u);
  }

 private:
  TestEventListener *printer_;
};

}  // namespace

int main(int argc, char **argv) {
  testing::InitGoogleTest(&argc, argv);
  testing::TestEventListeners &listeners = UnitTest::GetInstance()->listeners();
  TestEventListener *printer =
      listeners.Release(listeners.default_result_printer());
  if (printer != nullptr) listeners.Append(new StdoutOnlyPrinter(printer));
  return RUN_ALL_TESTS();
}
