// The sidecar file-name rules of metadata mappings: 10,000 paths tested against the rules of
// 20 mappings, each rule compiled once, beside fnmatch(3) doing the same tests on the same
// names (case folded, one pattern per alternative). The set-up checks that both count the
// same matches.
#include "records/mappings/WildcardRule.h"

#include "PeerRatios.h"

#include <QStringList>
#include <QVector>

#include <fnmatch.h>

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

constexpr int pathCount = 10000;

// Rules as users type them, without the characters fnmatch reads differently ("?", "[").
const QStringList &rules()
{
    // A comma separates alternatives within one rule, as in "*.srt,*.vtt". The upper-case "*.XMP"
    // matches the lower-case xmp names only if case is ignored.
    static const QStringList list {
        "*.xml",
        "*.XMP",
        "*_meta.xml",
        "A0*.xml",
        "*.ale",
        "*.json",
        "clip*.xml,*.md",
        "*.txt",
        "Day*_*.xml",
        "*.csv",
        "*.mov.xml",
        "*.mxf.xml",
        "R*C*.xml",
        "*.srt,*.vtt",
        "*sidecar*",
        "Scene *.xml",
        "*.edl",
        "*.fcpxml",
        "*.v01.xml",
        "Take*.json",
    };
    return list;
}

const QStringList &paths()
{
    static const QStringList list = [] {
        const QStringList suffixes {"xml", "XML", "mov", "mxf", "json", "txt", "ale", "md", "r3d", "xmp"};
        const QStringList stems {"A001_C002_0101AB", "clip", "Day1_Take2", "R01C03", "Scene 12", "sidecar_notes",
            "Take7", "interview.v01", "B003_meta", "plate"};
        QStringList made;
        made.reserve(pathCount);
        for (int i = 0; i < pathCount; ++i) {
            // The stem changes with each path and the suffix after every ten, so each block of 100
            // paths pairs every stem with every suffix. Path 123 is /mnt/media/Project
            // 4/Day3/R01C03_123.mov. The arguments are filled in one after another, so a stem
            // containing a marker such as %4 would be overwritten by the next one.
            made << QStringLiteral("/mnt/media/Project %1/Day%2/%3_%4.%5")
                        .arg(i % 17)
                        .arg(i % 5)
                        .arg(stems.at(i % stems.size()))
                        .arg(i)
                        .arg(suffixes.at((i / stems.size()) % suffixes.size()));
        }
        return made;
    }();
    return list;
}

QString fileNameOf(const QString &path)
{
    // Without a slash lastIndexOf gives -1, and the whole path is the name.
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

int countOurs(const QVector<Qorm::WildcardRule> &compiled)
{
    // Counts pairs of path and rule, so one path can add several matches.
    int matches = 0;
    for (const QString &path : paths()) {
        const QString name = fileNameOf(path);
        for (const Qorm::WildcardRule &rule : compiled)
            matches += rule.matches(name) ? 1 : 0;
    }
    return matches;
}

struct PeerRule
{
    std::vector<std::string> alternatives;
};

int countPeer(const std::vector<PeerRule> &peerRules, const std::vector<std::string> &peerPaths)
{
    int matches = 0;
    for (const std::string &path : peerPaths) {
        // Points into the path instead of copying the name out, whereas countOurs makes a new
        // QString for each path.
        const char *name = path.c_str() + path.rfind('/') + 1;
        for (const PeerRule &rule : peerRules) {
            for (const std::string &alternative : rule.alternatives) {
                if (fnmatch(alternative.c_str(), name, FNM_CASEFOLD) == 0) {
                    ++matches;
                    // A rule counts once per name even if several of its alternatives match, as
                    // matches() gives a single yes or no; without the break the two totals could
                    // differ.
                    break;
                }
            }
        }
    }
    return matches;
}

QVector<Qorm::WildcardRule> compiledRules()
{
    QVector<Qorm::WildcardRule> compiled;
    for (const QString &rule : rules())
        compiled << Qorm::WildcardRule(rule);
    return compiled;
}

std::vector<PeerRule> peerRules()
{
    std::vector<PeerRule> made;
    for (const QString &rule : rules()) {
        PeerRule peerRule;
        // The parts are not trimmed, so a space after a comma would become part of the pattern.
        for (const QString &alternative : rule.split(QLatin1Char(',')))
            peerRule.alternatives.push_back(alternative.toStdString());
        made.push_back(peerRule);
    }
    return made;
}

std::vector<std::string> peerPaths()
{
    std::vector<std::string> made;
    for (const QString &path : paths())
        made.push_back(path.toStdString());
    return made;
}

void BM_SidecarRules(benchmark::State &state)
{
    const QVector<Qorm::WildcardRule> compiled = compiledRules();
    const int expected = countPeer(peerRules(), peerPaths());
    // Both sides finding nothing would also agree, so a total of zero is refused too. Compiling
    // and checking happen before the loop; only the matching is timed.
    if (countOurs(compiled) != expected || expected == 0) {
        state.SkipWithError("the rules and fnmatch count different matches");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(countOurs(compiled));
}

// The conversion to std::string is done before the loop, so fnmatch is not charged for it. The
// comparison of totals is made in BM_SidecarRules alone.
void BM_Fnmatch(benchmark::State &state)
{
    const std::vector<PeerRule> rulesForPeer = peerRules();
    const std::vector<std::string> pathsForPeer = peerPaths();
    for (auto _ : state)
        benchmark::DoNotOptimize(countPeer(rulesForPeer, pathsForPeer));
}

} // namespace

BENCHMARK(BM_SidecarRules)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Fnmatch)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    return Bench::runWithPeers(argc, argv, {{"BM_SidecarRules", "BM_Fnmatch"}});
}
