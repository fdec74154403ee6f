// The metadata of the outputs: clip names, their tokens, the built-in texts and custom fields,
// written into the channel's outputs or into every configuration job.
#include "ingest/capture/ConfigurationPrivate.h"

#include "LibraryLogging.h"

#include "util/core/Replace.h"

#include <QCoreApplication>
#include <QRegularExpression>

namespace Ingest {

namespace {

// The writers below build their maps with these two keys and updateOutput takes them apart again.
// The clip name key must stay the same text as the literal in textField, or the name would end in
// the unknown key warning.
const QString clipNameKey = QStringLiteral("clipname");
const QString tokensKey = QStringLiteral("clipname_tokens");
// A key that starts with this goes to the output's custom data under its full text, prefix
// included.
const QString customPrefix = QStringLiteral("field_");

// Points into the given output, so a write through the result changes the record itself. Null
// means the key names no built-in text, and updateOutput goes on to the tokens key.
QString *textField(JobOutputData &output, const QString &key)
{
    if (key == QLatin1String("clipname"))
        return &output.clipname;
    if (key == QLatin1String("project"))
        return &output.project;
    if (key == QLatin1String("scene"))
        return &output.scene;
    if (key == QLatin1String("take"))
        return &output.take;
    if (key == QLatin1String("tape"))
        return &output.tape;
    if (key == QLatin1String("comment"))
        return &output.comment;
    return nullptr;
}

// The size test comes first because it keeps b.at(i) in range. The comparison is by position, so
// the same tokens in another order count as different.
bool sameTokens(const StringTokenList &a, const StringTokenList &b)
{
    if (a.size() != b.size())
        return false;
    for (int i = 0; i < a.size(); ++i)
        if (!(a.at(i) == b.at(i)))
            return false;
    return true;
}

// Name and tokens share one map so that a job gets both in a single setJobData. The tokens go in
// as JSON because updateOutput reads them back with fromJSON.
QVariantMap clipNameMap(const QString &name, const StringTokenList &tokens)
{
    return {{clipNameKey, name}, {tokensKey, tokens.toJSON()}};
}

} // namespace

// Each branch compares with the old value before it writes, and callers rely on the result to
// decide whether a job must be stored again. Custom keys are handled first, so they never reach
// the built-in fields.
bool updateOutput(JobOutputData &output, const QString &key, const QVariant &value, bool custom)
{
    if (custom) {
        const bool differs = output.customData(key) != value;
        output.setCustomData(key, value);
        return differs;
    }
    if (QString *field = textField(output, key)) {
        const QString text = value.toString();
        const bool differs = *field != text;
        *field = text;
        return differs;
    }
    if (key == tokensKey) {
        StringTokenList tokens;
        tokens.fromJSON(value);
        const bool differs = !sameTokens(tokens, output.clipnameTokens);
        output.clipnameTokens = tokens;
        return differs;
    }
    qCWarning(lcLibrary) << "unknown:" << key << value;
    return false;
}

QVariant maybeDoSubstitutions(const QVariant &value, int number)
{
    // Numbering works on text; any other type returns early, since toString would change or lose
    // its value.
    if (value.type() != QVariant::String)
        return value;
    return QVariant(Replace::substituteNumber(value.toString(), number));
}

QString incrementClipName(const QString &name)
{
    // The first group is greedy, so the split falls at the last separator with nothing but digits
    // after it: "A-1_9" gives "A-1", "_" and 9, hence "A-1_10". The number is read as an int, so
    // leading zeros go: "Clip_009" gives "Clip_10".
    static const QRegularExpression numbered(QStringLiteral("^(.*)([-_])(\\d+$)"));
    const QRegularExpressionMatch match = numbered.match(name);
    QString base = name;
    QString separator = QStringLiteral("-");
    int number = 1;
    if (match.hasMatch()) {
        base = match.captured(1);
        separator = match.captured(2);
        // Too large for an int reads as 0.
        number = match.captured(3).toInt() + 1;
    }
    // Passing all three texts to one arg call keeps a "%2" inside the name from being taken for a
    // placeholder, which chained calls would do.
    return QStringLiteral("%1%2%3").arg(base, separator, QString::number(number));
}

bool ConfigurationPrivate::setOutputMetaData(const QString &key, const QVariant &value, bool flag)
{
    qCDebug(lcLibrary) << "setOutputMetaData" << key << value << (flag ? "true" : "false");
    return setOutputMetaData(QVariantMap {{key, value}});
}

// With configuration jobs present the values go to the jobs and the channel's own outputs stay as
// they are; without jobs it is the other way round, and no progress is signalled.
bool ConfigurationPrivate::setOutputMetaData(const QVariantMap &values)
{
    if (configurationJobs.isEmpty()) {
        bool changed = false;
        for (int i = 0; i < outputCount(); ++i)
            for (auto it = values.cbegin(); it != values.cend(); ++it)
                if (updateOutput(output(i).outputData, it.key(), it.value(), it.key().startsWith(customPrefix)))
                    changed = true;
        return changed;
    }
    // The loop walks its own list, because processEvents below can run handlers that change
    // configurationJobs.
    const JobPointers jobs = configurationJobs;
    int changedJobs = 0;
    int number = 0;
    for (const JobPointer &each : jobs) {
        // Counts every job, changed or not, so the third job is numbered 3 even when the first two
        // needed no change.
        ++number;
        JobData data = each->jobData();
        bool changed = false;
        for (auto it = values.cbegin(); it != values.cend(); ++it) {
            // A single job keeps the text as given, placeholder included; with several, the job's
            // position is filled in.
            const QVariant value = jobs.size() > 1 ? maybeDoSubstitutions(it.value(), number) : it.value();
            // Calling first() on an empty list is not allowed, so a job without channels is left
            // alone.
            if (data.channels().isEmpty())
                continue;
            for (JobSourceData &source : data.channels().first().sources())
                for (JobOutputData &out : source.outputs())
                    if (updateOutput(out, it.key(), value, it.key().startsWith(customPrefix)))
                        changed = true;
        }
        if (changed) {
            each->setJobData(data);
            emit configuration()->updatingConfiguration(changedJobs, configurationJobs.size());
            ++changedJobs;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
    // Sent even when no job changed, so that a listener showing progress sees the count reach the
    // total.
    emit configuration()->updatingConfiguration(jobs.size(), jobs.size());
    return changedJobs > 0;
}

// Works on the channel's own outputs, also when configuration jobs exist, and signals nothing.
void ConfigurationPrivate::clearOutputMetaData()
{
    qCWarning(lcLibrary) << "clearFileMetaData:";
    for (int i = 0; i < outputCount(); ++i) {
        JobOutputData &out = output(i).outputData;
        out.setCustomData(QVariantMap());
        out.clipname.clear();
        out.tape.clear();
        out.scene.clear();
        out.take.clear();
        out.project.clear();
        out.comment.clear();
        out.clipnameTokens.clear();
    }
}

// An explicit clip name wins: while one is set, automatic names are dropped, not kept for later.
void ConfigurationPrivate::setAutoClipName(const QString &name, const StringTokenList &tokens)
{
    if (!explicitClipName)
        setOutputMetaData(clipNameMap(name, tokens));
}

void ConfigurationPrivate::setExplicitClipName(const QString &name, const StringTokenList &tokens)
{
    setOutputMetaData(clipNameMap(name, tokens));
    // An empty explicit name is written like any other, but it opens the way for setAutoClipName
    // again.
    explicitClipName = !name.isEmpty();
}

// Changes the tokens and leaves the clip name text alone, unlike setClipNameToken, which rebuilds
// it.
void ConfigurationPrivate::setClipNameTokens(const StringTokenList &tokens)
{
    setOutputMetaData(QVariantMap {{tokensKey, tokens.toJSON()}});
}

void ConfigurationPrivate::setClipNameToken(int index, const StringToken &token)
{
    if (configurationJobs.isEmpty())
        return;
    const JobPointers jobs = configurationJobs;
    int changedJobs = 0;
    for (const JobPointer &each : jobs) {
        JobData data = each->jobData();
        bool changed = false;
        if (!data.channels().isEmpty()) {
            for (JobSourceData &source : data.channels().first().sources())
                for (JobOutputData &out : source.outputs()) {
                    StringTokenList tokens = out.clipnameTokens;
                    // Outputs may hold token lists of different lengths, so the index is checked
                    // for each one and a shorter list is skipped.
                    if (index < 0 || index >= tokens.size())
                        continue;
                    QString text = token.value();
                    if (jobs.size() > 1)
                        text = maybeDoSubstitutions(text, 1).toString();
                    qCDebug(lcLibrary) << "token was:" << tokens.at(index).value() << "now:" << text;
                    tokens[index].setValue(text);
                    // The name is rebuilt from the whole list after the replacement, which keeps
                    // clipname and clipnameTokens in step.
                    const QString name = tokens.text();
                    qCDebug(lcLibrary) << "clip name was:" << out.clipname << "now:" << name;
                    if (name != out.clipname || !sameTokens(tokens, out.clipnameTokens)) {
                        out.clipname = name;
                        out.clipnameTokens = tokens;
                        changed = true;
                    }
                }
        }
        if (changed) {
            each->setJobData(data);
            emit configuration()->updatingConfiguration(changedJobs, configurationJobs.size());
            ++changedJobs;
        }
        // User input stays queued while the loop runs, so a click or key press cannot start
        // another edit halfway through the jobs.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    emit configuration()->updatingConfiguration(jobs.size(), jobs.size());
}

} // namespace Ingest
