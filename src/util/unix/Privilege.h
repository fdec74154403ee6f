#pragma once

#include <QAtomicInt>

namespace Util {

// Saved user ids and the effective-user switches; to be used after init_privileges().
void init_privileges();
void dump_uids();
bool acquire_root_privileges();
bool drop_root_privileges();
bool have_root_privileges();

// Holds root as effective user for as long as a handle on the shared object exists.
class Privilege
{
public:
    class PrivilegeObj
    {
    public:
        static PrivilegeObj *get();
        void ref();
        void deref();

    private:
        PrivilegeObj();
        ~PrivilegeObj();

        QAtomicInt m_count;
        static PrivilegeObj *s_obj;
    };

    Privilege();
    explicit Privilege(PrivilegeObj *obj);
    Privilege(const Privilege &other);
    ~Privilege();

    // Returns a further handle on the result, with its own reference.
    Privilege operator=(const Privilege &other);

    bool isNull() const;

    static bool initAndDropPrivileges();
    static Privilege acquire();
    static bool canAcquire();
    static void enable(bool on);

private:
    PrivilegeObj *m_obj;
    static bool s_canAcquire;
};

} // namespace Util
