// A small program for the subprocess tests. It acts on its arguments in order:
//   out TEXT     write TEXT to standard output
//   err TEXT     write TEXT to standard error
//   zero         write a zero byte to standard error
//   pid          write its process id and a line feed to standard output
//   stdin        read standard input to its end and write "[[BEGIN]]<bytes read>[[END]]" to standard output
//   sleep MS     sleep for MS milliseconds
//   crash        end itself with SIGKILL
//   exit CODE    exit with CODE at once
// Without an exit argument it exits with 0.
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <unistd.h>

int main(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i) {
        const std::string word = argv[i];
        const char *value = i + 1 < argc ? argv[i + 1] : "";
        if (word == "out") {
            std::fputs(value, stdout);
            std::fflush(stdout);
            ++i;
        } else if (word == "err") {
            std::fputs(value, stderr);
            std::fflush(stderr);
            ++i;
        } else if (word == "zero") {
            std::fputc('\0', stderr);
            std::fflush(stderr);
        } else if (word == "pid") {
            std::printf("%ld\n", static_cast<long>(getpid()));
            std::fflush(stdout);
        } else if (word == "stdin") {
            long count = 0;
            while (std::fgetc(stdin) != EOF)
                ++count;
            std::printf("[[BEGIN]]%ld[[END]]", count);
            std::fflush(stdout);
        } else if (word == "sleep") {
            std::this_thread::sleep_for(std::chrono::milliseconds(std::atol(value)));
            ++i;
        } else if (word == "crash") {
            std::raise(SIGKILL);
        } else if (word == "exit") {
            return std::atoi(value);
        } else {
            std::fprintf(stderr, "subprocess_helper: unknown argument %s\n", argv[i]);
            return 100;
        }
    }
    return 0;
}
