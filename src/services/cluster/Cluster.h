#pragma once

#include "services/cluster/ClusterData.h"
#include "services/cluster/ClusterSecret.h"

class Credentials;
class QString;

// This machine's cluster: from the environment ("VELMORANT_CLUSTER_UUID",
// "VELMORANT_CLUSTER_NAME", "VELMORANT_CLUSTER_SECRET") first, then from the files
// "cluster.conf" and "cluster.secret" in the configuration folder. A valid identity or
// secret, once found, is kept for the rest of the process; failures are tried again.
namespace Cluster {

// This machine's identity, or an invalid one when it belongs to no cluster.
ClusterData localCluster();
// The local cluster's secret, or an invalid record.
ClusterSecret clusterSecret();
// Whether clusterSecret() gives a valid record.
bool initClusterSecret();

// The record's UUID without braces as user name, its secret as password.
Credentials makeCredentials(const ClusterSecret &secret);
Credentials credentials();

// Writes "cluster.secret" (owner-only) and "cluster.conf"; on failure neither is left
// behind. The caches are not touched.
bool writeClusterFiles(const ClusterData &cluster, const ClusterSecret &secret);
// Always true; missing files are no error.
bool removeClusterFiles();

// The folder the cluster files are in, ending with "/": "/opt/velmorant/" unless set.
QString configurationFolder();
// For tests: another folder (an empty text restores the default), and empty caches.
void setConfigurationFolder(const QString &folder);
void clearCaches();

} // namespace Cluster
