/*
 * Switches the effective user id of the process between two recorded ids and ties the raised state
 * to a reference-counted object. init_privileges() has to run before the first drop, because both
 * switches go to the ids it saved. Privilege::acquire() hands out handles on one shared object
 * whose constructor raises and whose destructor drops, so overlapping handles cause one switch
 * each way.
 */
#include "util/unix/Privilege.h"
#include "LibraryLogging.h"

#include <QDebug>

#include <sys/types.h>
#include <unistd.h>

namespace Util {

namespace {

uid_t savedRealUid = 0;
uid_t savedEffectiveUid = 0;

void logUids(const char *title, uid_t real, uid_t effective)
{
    qCDebug(lcLibrary) << title;
    qCDebug(lcLibrary) << "  Real UID:     " << real;
    qCDebug(lcLibrary) << "  Effective UID:" << effective;
}

} // namespace

void init_privileges()
{
    savedRealUid = ::getuid();
    savedEffectiveUid = ::geteuid();
    logUids("UIDs:", savedRealUid, savedEffectiveUid);
}

void dump_uids()
{
    logUids("Current UIDs:", ::getuid(), ::geteuid());
}

bool acquire_root_privileges()
{
    // Works after a drop because seteuid() leaves the saved set-user-ID alone. With real 1000 and
    // effective 0 recorded, a drop sets 1000 and this sets 0 again.
    if (::seteuid(savedEffectiveUid) != 0) {
        qCWarning(lcLibrary) << "Failed to acquire root privileges";
        return false;
    }
    dump_uids();
    return true;
}

bool drop_root_privileges()
{
    if (::seteuid(savedRealUid) != 0) {
        qCWarning(lcLibrary) << "Failed to drop root privileges";
        return false;
    }
    dump_uids();
    return true;
}

bool have_root_privileges()
{
    return ::geteuid() == 0;
}

Privilege::PrivilegeObj *Privilege::PrivilegeObj::s_obj = nullptr;
bool Privilege::s_canAcquire = true;

// The count starts at 0; the first handle built on the object brings it to 1.
Privilege::PrivilegeObj::PrivilegeObj()
    : m_count(0)
{
    acquire_root_privileges();
}

Privilege::PrivilegeObj::~PrivilegeObj()
{
    drop_root_privileges();
}

Privilege::PrivilegeObj *Privilege::PrivilegeObj::get()
{
    if (!s_obj)
        s_obj = new PrivilegeObj;
    return s_obj;
}

void Privilege::PrivilegeObj::ref()
{
    m_count.ref();
}

void Privilege::PrivilegeObj::deref()
{
    // QAtomicInt::deref() gives false once the count reaches 0. With s_obj cleared, the next get()
    // builds a new object, which raises again instead of using a deleted one.
    if (!m_count.deref()) {
        if (s_obj == this)
            s_obj = nullptr;
        delete this;
    }
}

Privilege::Privilege()
    : m_obj(nullptr)
{
}

Privilege::Privilege(PrivilegeObj *obj)
    : m_obj(obj)
{
    if (m_obj)
        m_obj->ref();
}

Privilege::Privilege(const Privilege &other)
    : Privilege(other.m_obj)
{
}

Privilege::~Privilege()
{
    if (m_obj)
        m_obj->deref();
}

Privilege Privilege::operator=(const Privilege &other)
{
    if (m_obj != other.m_obj) {
        PrivilegeObj *old = m_obj;
        m_obj = other.m_obj;
        if (m_obj)
            m_obj->ref();
        if (old)
            old->deref();
    }
    return *this;
}

bool Privilege::isNull() const
{
    return m_obj == nullptr;
}

bool Privilege::initAndDropPrivileges()
{
    if (::geteuid() == 0) {
        init_privileges();
        drop_root_privileges();
    }
    return true;
}

Privilege Privilege::acquire()
{
    if (!s_canAcquire) {
        qCWarning(lcLibrary) << "Util::Privilege - is disabled. Can't acquire";
        return Privilege();
    }
    return Privilege(PrivilegeObj::get());
}

bool Privilege::canAcquire()
{
    return s_canAcquire;
}

void Privilege::enable(bool on)
{
    qCDebug(lcLibrary) << (on ? "Util::Privilege - enabled" : "Util::Privilege - disabled");
    // Affects later acquire() calls only: handles already held, and copies of them, keep their
    // object alive.
    s_canAcquire = on;
}

} // namespace Util
