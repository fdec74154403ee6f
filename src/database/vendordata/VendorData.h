#pragma once

#include "records/base/VendorData.h"

#include <QList>
#include <QString>
#include <QVariant>

// Vendor data items (velmorant.vendor_data) and their links to assets
// (velmorant.link_assets_vendor_data), projects (qorm_bins.link_projects_vendor_data) and user
// folders (qorm_bins.link_user_folders_vendor_data). An owner's items are its own: creating for
// an owner inserts new item rows, removing an owner's vendor data deletes the rows themselves.
// Every statement runs on the calling thread's database connection; writes of several
// statements run in one transaction (a savepoint inside the caller's), so a failure leaves
// nothing half written. Ids of 0 or less are refused with a warning and no statement.
namespace SQL {

class VendorData
{
public:
    VendorData() = delete;

    // The column of a field; empty, with a warning, for a field without one.
    static QString databaseFieldName(Qorm::VendorDataField field);
    // The value to bind: texts, the value as compact JSON bytes, the times in UTC. The id is
    // never written: an invalid value, with a warning.
    static QVariant toDBValue(const Qorm::VendorData &data, Qorm::VendorDataField field);
    // Sets a field from its column's value; false, with a warning, for the id or another number.
    static bool fromDBValue(Qorm::VendorData &data, Qorm::VendorDataField field, const QVariant &value);
    // The item of one row of the fields 1 to 5 in order, with the given id and no marks; the
    // empty record for a row of another length.
    static Qorm::VendorData fromRow(int id, const QList<QVariant> &row);

    // The id of the item with exactly that vendor and key (the first when there are several);
    // -1 when there is none.
    static int getIDFor(const QString &vendor, const QString &key);
    static Qorm::VendorData get(const QString &vendor, const QString &key);
    // The empty record (database id -1) for an id that is not valid or has no row.
    static Qorm::VendorData get(int id);
    // Inserts one item, also when one with its vendor and key exists, and gives the record the
    // new id; false leaves the id unchanged.
    static bool create(Qorm::VendorData &data);
    // Deletes the item with all its links; true only when every statement ran.
    static bool remove(int id);
    // remove of each record's id, all or none; a record without a valid id fails the call.
    static bool removeAll(const QList<Qorm::VendorData> &list);

    // The links of one item to owners of one kind; the item stays.
    static bool removeProjectLinks(int id);
    static bool removeUserFolderLinks(int id);
    static bool removeAssetLinks(int id);
    // The three above, all or none.
    static bool removeAllLinksTo(int id);
    // Deletes the owner's links and the items that were linked to it, all or none.
    static bool removeLinksforUserFolder(int folderId);
    static bool removeLinksforAsset(int assetId);

    // The ids of the items linked to an owner, in the order the server gives them; empty on
    // failure.
    static QList<int> getAssetLinkIDs(int assetId);
    static QList<int> getProjectLinkIDs(int projectId);
    static QList<int> getFolderLinkIDs(int folderId);

    // Links an item to an owner unless linked already; false for an item without a row.
    static bool linkToAsset(int id, int assetId);
    static bool linkToProject(int id, int projectId);
    static bool linkToFolder(int id, int folderId);

    // get of each linked id in order; an id whose row is missing gives an empty record.
    static QList<Qorm::VendorData> forAsset(int assetId);
    static QList<Qorm::VendorData> forProject(int projectId);
    static QList<Qorm::VendorData> forFolder(int folderId);

    // Inserts each item and links it to the asset, else the project, else the folder, whichever
    // id is first valid (none: the items stay unlinked). All or none: a failure leaves none of
    // the items behind. The list is a copy; callers read the stored items back with forAsset,
    // forProject or forFolder. An empty list runs nothing and gives true.
    static bool createFor(int assetId, int projectId, int folderId, QList<Qorm::VendorData> list);
    // createFor with the owner's id; false for an owner id that is not valid.
    static bool createForAsset(int assetId, QList<Qorm::VendorData> list);
    static bool createForProject(int projectId, QList<Qorm::VendorData> list);
    static bool createForFolder(int folderId, QList<Qorm::VendorData> list);

    // Deletes every item linked to the owner with all the item's links (also to other owners);
    // all or none. An owner without items gives true.
    static bool removeForAsset(int assetId);
    static bool removeForProject(int projectId);
    static bool removeForFolder(int folderId);

    // An owner's items replaced by the list in one transaction: when any step fails the old
    // items stay as they were and the answer is false.
    static bool replaceForAsset(int assetId, const QList<Qorm::VendorData> &list);
    static bool replaceForProject(int projectId, const QList<Qorm::VendorData> &list);
    static bool replaceForFolder(int folderId, const QList<Qorm::VendorData> &list);
};

} // namespace SQL
