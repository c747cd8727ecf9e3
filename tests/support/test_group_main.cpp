#include "support/test_group.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

std::map<std::string, wolan_test::CaseRunner> &cases()
{
    static std::map<std::string, wolan_test::CaseRunner> registered;
    return registered;
}

void print_cases(std::FILE *to)
{
    for (const auto &[name, run] : cases())
        std::fprintf(to, "%s\n", name.c_str());
}

} // namespace

bool wolan_test::register_case(const char *name, CaseRunner run)
{
    // Two units of one executable with the same test class would run one of them twice and the other never.
    if (!cases().emplace(name, run).second) {
        std::fprintf(stderr, "test class %s is registered twice\n", name);
        std::abort();
    }
    return true;
}

int main(int argc, char **argv)
{
    if (argc >= 2 && std::strcmp(argv[1], "--cases") == 0) {
        print_cases(stdout);
        return 0;
    }
    if (argc < 2 || cases().find(argv[1]) == cases().end()) {
        std::fprintf(stderr, "usage: %s TEST_CLASS [Qt Test arguments]\nTest classes here:\n", argv[0]);
        print_cases(stderr);
        return 2;
    }
    const wolan_test::CaseRunner run = cases().at(argv[1]);
    // Qt Test reads its options from argv[1] on, so the class name goes.
    std::vector<char *> rest{argv[0]};
    rest.insert(rest.end(), argv + 2, argv + argc);
    rest.push_back(nullptr);
    return run(argc - 1, rest.data());
}
