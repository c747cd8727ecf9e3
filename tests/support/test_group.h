#pragma once

// The test units of one folder link into one executable, which saves a link, a moc step and an empty moc
// unit per test. Each unit keeps its ordinary QTEST_MAIN / QTEST_GUILESS_MAIN line: this header, put in
// front of every grouped unit by the build, turns that line into the registration of the unit's test
// class, and test_group_main.cpp's main() runs the class its first argument names:
//     tests_shell tst_zaddsecu [Qt Test options and test functions]
// The application object, the source path and initMain() are set up exactly as QTEST_MAIN does.

#include <QtTest/QtTest>

namespace wolan_test {
using CaseRunner = int (*)(int argc, char **argv);
bool register_case(const char *name, CaseRunner run);
} // namespace wolan_test

#undef QTEST_MAIN_WRAPPER
#define QTEST_MAIN_WRAPPER(TestObject, ...)                                                                  \
    static int wolan_test_run_##TestObject(int argc, char *argv[])                                           \
    {                                                                                                        \
        QT_PREPEND_NAMESPACE(QTest::Internal::callInitMain)<TestObject>();                                   \
        __VA_ARGS__                                                                                          \
        TestObject tc;                                                                                       \
        QTEST_SET_MAIN_SOURCE_PATH                                                                           \
        return QTest::qExec(&tc, argc, argv);                                                                \
    }                                                                                                        \
    [[maybe_unused]] static const bool wolan_test_registered_##TestObject =                                  \
        wolan_test::register_case(#TestObject, wolan_test_run_##TestObject);
