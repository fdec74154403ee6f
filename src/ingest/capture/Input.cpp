/*
 * Keeps the sources and router inputs a capture channel records from, mirrors them in the
 * settings, and holds the sources' input modules on the ingest server while the channel is active.
 * A new source list goes through setSources, which works out the difference with addSource and
 * removeSource and stores the result. Refreshing matches the known sources against the server's
 * list and then takes the same path. DeviceInput repeats the pattern for router inputs without
 * server calls. Storing and restoring do nothing until a valid root key is set. Two free functions
 * at the end fill in clip-name templates.
 */
#include "ingest/capture/Input.h"

#include "LibraryLogging.h"

#include "ingest/servers/Server.h"
#include "records/searchfields/SearchVocabulary.h"
#include "services/rpc/Exception.h"

#include <QDateTime>

namespace Ingest {

namespace {

const Settings::Key currentSourceKey("input-current-source");
const Settings::Key sourcesKey("input-sources");
const Settings::Key deviceInputsKey("device-inputs");

// The settings file turns a variant list into a list of texts, which loses every source and
// router input in it: the lists are stored as one value of their own list type, and read in
// either form.
const int deviceInputListType = [] {
    // The stream operators let a QVariant holding this list be written to a data stream and read
    // back. A custom type is streamed together with its type name, so changing the name here would
    // make lists already stored under it unreadable.
    const int id = qRegisterMetaType<QList<DeviceControl::DeviceInput>>("QList<DeviceControl::DeviceInput>");
    qRegisterMetaTypeStreamOperators<QList<DeviceControl::DeviceInput>>("QList<DeviceControl::DeviceInput>");
    return id;
}();

// Reads a stored list in its own type or, failing that, as a plain variant list. Anything else
// stored there, such as a text or nothing at all, gives an empty list and no error.
template<typename T>
QList<T> storedList(const QVariant &value)
{
    if (value.userType() == qMetaTypeId<QList<T>>())
        return value.value<QList<T>>();
    QList<T> list;
    if (value.userType() != QMetaType::QVariantList)
        return list;
    // Entries that are not of the wanted type are skipped, so a list of three with one text in it
    // comes back with two.
    for (const QVariant &entry : value.toList())
        if (entry.userType() == qMetaTypeId<T>())
            list << entry.value<T>();
    return list;
}

} // namespace

Input::Input()
    : LoggingObject(QStringLiteral("Ingest::Input"))
{
}

Input::~Input() = default;

// The active flag, channel, server and key stay as they are, so a source added after a reset is
// acquired at once when the channel is still active. The settings keep the old choice, which is
// what refreshSources relies on later.
void Input::reset()
{
    info(QStringLiteral("reset"));
    m_currentInputSource = Source();
    m_sources.clear();
}

void Input::setChannel(int channel)
{
    m_channel = channel;
    setInstance(QStringLiteral("ch %1").arg(channel));
}

// Only the pointer changes: sources held are neither released on the previous server nor acquired
// on this one. The pointer goes null when the server is deleted, hence the test before each use.
void Input::setServer(Server *server)
{
    info(QStringLiteral("setSever: %1").arg(server ? server->host().toString() : QStringLiteral("none")));
    m_server = server;
}

void Input::setKey(const Settings::Key &key)
{
    m_rootKey = key;
}

void Input::setActive(bool active)
{
    if (active == m_active)
        return;
    // The flag changes even without a server, because addSource and removeSource go by it to
    // decide whether a module must be acquired or released.
    m_active = active;
    if (!m_server)
        return;
    // The loop runs over a copy, so a change to the held list during a server call cannot upset
    // it.
    const QList<Source> held = m_sources;
    for (const Source &source : held) {
        if (active)
            acquireInputModule(source);
        else
            // Nothing waits for the answer, which changes nothing here.
            m_server->releaseSourceAsync(source, m_channel);
    }
}

void Input::activateAsync(QObject *owner)
{
    if (m_active)
        return;
    m_active = true;
    Server *server = m_server.data();
    if (!server)
        return;
    // The answer may come after this object is gone. The lambda holds a bare this, so the guarded
    // owner has to be tested before anything of this object is touched, the warning included.
    QPointer<QObject> alive(owner);
    const QList<Source> held = m_sources;
    for (const Source &source : held) {
        const QString name = source.internalName();
        server->acquireSourceAsync(source, m_channel, [this, alive, name](bool acquired) {
            if (alive && !acquired)
                warning(QStringLiteral("could not acquire source: %1").arg(name));
        });
    }
}

// Waits for the server's answer. False covers both a missing server and a refusal, but only the
// refusal is warned of.
bool Input::acquireInputModule(const Source &source)
{
    Server *server = m_server.data();
    if (!server)
        return false;
    if (!server->acquireSource(source, m_channel)) {
        warning(QStringLiteral("could not acquire source: %1").arg(source.internalName()));
        return false;
    }
    return true;
}

bool Input::releaseInputModule(const Source &source)
{
    Server *server = m_server.data();
    if (!server)
        return false;
    // A failed release is logged and still counts as done, because the source leaves the list
    // whatever the server says. False is returned only when there is no server.
    try {
        server->releaseSource(source, m_channel);
    } catch (const QRPC::Exception &e) {
        warning(QStringLiteral("[releaseSource] - caught exception: %1 %2").arg(e.type(), e.reason()));
    }
    return true;
}

// One usable source is enough, and it must have a valid frame format as well as being valid
// itself.
bool Input::haveValidSource() const
{
    for (const Source &source : m_sources)
        if (source.isValid() && source.frameFormat().isValid())
            return true;
    return false;
}

bool Input::haveTransportControl() const
{
    for (const Source &source : m_sources)
        if (source.hasDeviceControl(DeviceTypeVTR))
            return true;
    return false;
}

bool Input::containsSource(const QList<Source> &sources, const Source &source) const
{
    for (const Source &each : sources)
        if (each.moduleID() == source.moduleID())
            return true;
    return false;
}

void Input::storeSources()
{
    info(QStringLiteral("storeSources: %1").arg(m_currentInputSource.internalName()));
    for (const Source &source : qAsConst(m_sources))
        qCDebug(lcLibrary) << "  " << source.internalName();
    // Without a root key there is no place of its own for this channel in the settings, so the
    // sources stay in memory only.
    if (!m_rootKey.isValid())
        return;
    Settings::instance()->setValue(m_rootKey + currentSourceKey, QVariant::fromValue(m_currentInputSource));
    Settings::instance()->setValue(m_rootKey + sourcesKey, QVariant::fromValue(m_sources));
}

void Input::restoreSources(const QList<Source> &available)
{
    info(QStringLiteral("restoreSources"));
    if (!m_rootKey.isValid())
        return;
    // Both stored values are read before anything is changed: setSources below writes the current
    // source still held back to the settings, and a later read would find that one instead of the
    // user's choice.
    const QVariant current = Settings::instance()->value(m_rootKey + currentSourceKey);
    // Only a stored source is one: any other value stored there is none.
    Source storedCurrent = current.userType() == qMetaTypeId<Source>() ? current.value<Source>() : Source();
    QList<Source> stored = storedList<Source>(Settings::instance()->value(m_rootKey + sourcesKey));
    info(QStringLiteral("restored: %1").arg(storedCurrent.internalName()));
    if (available.isEmpty()) {
        // With nothing to match against, the stored values are taken directly. No module is
        // acquired and nothing is written back on this path.
        m_currentInputSource = storedCurrent;
        m_sources = stored;
    } else {
        storedCurrent = Source::matchingSource(available, storedCurrent, false);
        stored = Source::matchingSources(available, stored, false);
        info(QStringLiteral("restoreSources: after match: %1").arg(storedCurrent.internalName()));
        // The list goes in before the current source, so that setCurrentInputSource finds it among
        // the sources and does not warn.
        setSources(stored);
        setCurrentInputSource(storedCurrent);
    }
    info(QStringLiteral("restoreSources %1").arg(m_currentInputSource.internalName()));
}

// Works by difference, so that a source in both lists keeps its module without a release and a new
// acquisition. With A and B held and B and C given, A is removed, C is added and B is left alone.
void Input::setSources(const QList<Source> &sources)
{
    info(QStringLiteral("setSources"));
    const QList<Source> held = m_sources;
    for (const Source &source : held)
        if (!containsSource(sources, source))
            removeSource(source);
    for (const Source &source : sources)
        if (!containsSource(m_sources, source))
            addSource(source);
    // The given list replaces the one built by the steps above, which brings in its order and its
    // newer records of sources that were already held under the same module id.
    m_sources = sources;
    storeSources();
}

void Input::setCurrentInputSource(const Source &source)
{
    info(QStringLiteral("setCurrentInputSource: %1").arg(source.displayName()));
    // This is a warning only: the source is taken and stored all the same. An invalid source means
    // no current one and passes without a warning.
    if (source.isValid() && !containsSource(m_sources, source))
        warning(QStringLiteral("setting a current source that isn't one of the sources"));
    m_currentInputSource = source;
    storeSources();
}

void Input::refreshSources(const QList<Source> &available)
{
    info(QStringLiteral("refreshSources"));
    // An empty list says nothing about which sources still exist, so what is held stays untouched
    // and is not overwritten in the settings.
    if (available.isEmpty())
        return;
    if (m_sources.isEmpty()) {
        // A reconnection reset what was held: the user's choice is still in the settings, and
        // an empty list must not overwrite it.
        restoreSources(available);
        return;
    }
    // As in restoreSources, the list has to be updated before the current source is matched and
    // set.
    setSources(Source::matchingSources(available, m_sources, false));
    setCurrentInputSource(Source::matchingSource(available, m_currentInputSource, false));
}

bool Input::removeSource(const Source &source)
{
    if (!containsSource(m_sources, source)) {
        info(QStringLiteral("removeSource: don't have source %1").arg(source.displayName()));
        return false;
    }
    // Goes from the end, so that removing an entry does not shift those still to be looked at.
    // Each entry with the module id goes, duplicates included.
    for (int i = m_sources.size() - 1; i >= 0; --i)
        if (m_sources.at(i).moduleID() == source.moduleID())
            m_sources.removeAt(i);
    // An inactive channel holds no modules, so there is nothing to release. The outcome does not
    // matter here, since the source has already left the list.
    if (m_active)
        releaseInputModule(source);
    return true;
}

bool Input::addSource(const Source &source)
{
    if (containsSource(m_sources, source)) {
        info(QStringLiteral("addSource: already have source %1").arg(source.displayName()));
        return false;
    }
    qCDebug(lcLibrary) << "addSource" << source.internalName() << source.moduleID();
    // While active, the module has to be acquired before the source is listed. While inactive, the
    // source is only listed, and setActive or activateAsync acquires it later.
    if (!m_active || acquireInputModule(source)) {
        m_sources << source;
        return true;
    }
    info(QStringLiteral("addSource: couldn't acquire source %1").arg(source.displayName()));
    return false;
}

// ---- DeviceInput

DeviceInput::DeviceInput() = default;

void DeviceInput::reset()
{
    m_deviceInputs.clear();
}

void DeviceInput::setKey(const Settings::Key &key)
{
    m_rootKey = key;
}

bool DeviceInput::haveValidDeviceInput() const
{
    for (const DeviceControl::DeviceInput &input : m_deviceInputs)
        if (input.isValid())
            return true;
    return false;
}

bool DeviceInput::containsDeviceInput(
    const QList<DeviceControl::DeviceInput> &inputs, const DeviceControl::DeviceInput &input) const
{
    return inputs.contains(input);
}

void DeviceInput::storeDeviceInputs()
{
    for (const DeviceControl::DeviceInput &input : qAsConst(m_deviceInputs))
        qCDebug(lcLibrary) << "device input" << input.inputId() << input.mnemonic();
    if (m_rootKey.isValid())
        Settings::instance()->setValue(m_rootKey + deviceInputsKey, QVariant::fromValue(m_deviceInputs));
}

void DeviceInput::restoreDeviceInputs(const QList<DeviceControl::DeviceInput> &)
{
    if (!m_rootKey.isValid())
        return;
    // Replaces what was held, with an empty list if nothing readable is stored. The result is not
    // written back.
    m_deviceInputs = storedList<DeviceControl::DeviceInput>(Settings::instance()->value(m_rootKey + deviceInputsKey));
    for (const DeviceControl::DeviceInput &input : qAsConst(m_deviceInputs))
        qCDebug(lcLibrary) << "restored device input" << input.mnemonic();
}

// An input whose id stays the same but whose mnemonic changes counts as a different one: the old
// entry is removed and the new one added. The final assignment then sets the order of the given
// list.
void DeviceInput::setDeviceInputs(const QList<DeviceControl::DeviceInput> &inputs)
{
    const QList<DeviceControl::DeviceInput> held = m_deviceInputs;
    for (const DeviceControl::DeviceInput &input : held)
        if (!inputs.contains(input))
            removeDeviceInput(input);
    for (const DeviceControl::DeviceInput &input : inputs)
        if (!m_deviceInputs.contains(input))
            addDeviceInput(input);
    m_deviceInputs = inputs;
    storeDeviceInputs();
}

bool DeviceInput::removeDeviceInput(const DeviceControl::DeviceInput &input)
{
    // The test compares whole inputs while the removal below goes by id, so an input with a known
    // id but another mnemonic is reported as not held and removes nothing.
    if (!m_deviceInputs.contains(input)) {
        qCDebug(lcLibrary) << "removeDeviceInput: not held" << input.inputId() << input.mnemonic();
        return false;
    }
    for (int i = m_deviceInputs.size() - 1; i >= 0; --i)
        if (m_deviceInputs.at(i).inputId() == input.inputId())
            m_deviceInputs.removeAt(i);
    return true;
}

bool DeviceInput::addDeviceInput(const DeviceControl::DeviceInput &input)
{
    if (m_deviceInputs.contains(input)) {
        qCDebug(lcLibrary) << "addDeviceInput: already held" << input.inputId() << input.mnemonic();
        return false;
    }
    m_deviceInputs << input;
    return true;
}

void DeviceInput::refreshDeviceInputs(const QList<DeviceControl::DeviceInput> &available)
{
    if (available.isEmpty())
        return;
    // Collected in a separate list because setDeviceInputs compares it with what is still held.
    // The server's own entry is kept, in the order held here. If none matches, an empty list is
    // set and stored.
    QList<DeviceControl::DeviceInput> kept;
    for (const DeviceControl::DeviceInput &held : qAsConst(m_deviceInputs)) {
        const int at = available.indexOf(held);
        if (at >= 0)
            kept << available.at(at);
    }
    setDeviceInputs(kept);
}

// ---- clip-name templates

StringTokenList fillInMetadataValues(StringTokenList tokens, const QString &sourceName, const QString &channelName)
{
    // The tokens were passed by value, so the values are filled into a copy and the caller's
    // template can be used again for the next clip.
    for (StringToken &token : tokens) {
        switch (token.insertType()) {
        case StringToken::Time:
            token.setValue(QDateTime::currentDateTime().toString(token.format()));
            break;
        case StringToken::AutoIncrement:
            token.setValue(token.counterString());
            break;
        case StringToken::Channel: {
            // For a channel token the format names a search field. Any field other than the two
            // below leaves the token's value as it was.
            const Search::Field field = Search::fieldFromString(token.format(), true);
            if (field == Search::SDI_SOURCE)
                token.setValue(sourceName);
            else if (field == Search::SDI_CHANNEL)
                token.setValue(channelName);
            break;
        }
        case StringToken::Metadata:
            break;
        default:
            // A value already present wins over the default, and a token with neither stays empty.
            if (token.value().isEmpty() && !token.defaultValue().isEmpty())
                token.setValue(token.defaultValue());
            break;
        }
    }
    return tokens;
}

StringTokenList clipNameTokens(StringTokenList tokens, const QString &sourceName, const QString &channelName)
{
    qCDebug(lcLibrary) << "clipNameTokens" << sourceName << channelName;
    qCDebug(lcLibrary) << "before:" << tokens.text();
    tokens = fillInMetadataValues(tokens, sourceName, channelName);
    qCDebug(lcLibrary) << "after:" << tokens.text();
    return tokens;
}

} // namespace Ingest
