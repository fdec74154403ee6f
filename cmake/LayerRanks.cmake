# The rank of every library. A library links only libraries of its own rank or below, so
# the dependency graph stays one-way; the build stops when a link breaks that rule.
#
# Ranks follow the order of building: a library's rank is ten times the subsystem its code
# belongs to (core utilities 10, application support 20, HTTP and service-client base 30,
# media value types 50, encodings 60, records 70 to 110, ...). The few libraries that must
# rank elsewhere say why beside their rank. A new library adds its line here.
#
# Qt Gui and Qt Widgets belong to the widget kit (rank 250) and above. A lower library that
# links either, directly or through another library, is named below with its reason; the
# build stops for any other.

# Core utilities (subsystem 1).
zuredi_layer_rank(zuredi_util_async 10)
zuredi_layer_rank(zuredi_util_binary 10)
zuredi_layer_rank(zuredi_util_documents 10)
zuredi_layer_rank(zuredi_util_files 10)
zuredi_layer_rank(zuredi_util_filehash 10
    "the file identity hash belongs to the live asset model, but it needs only files and MD5, and the records read its text form")
zuredi_layer_rank(zuredi_util_filetypes 10)
zuredi_layer_rank(zuredi_util_icons 10)
zuredi_layer_rank(zuredi_util_images 10)
zuredi_layer_rank(zuredi_util_locations 10)
zuredi_layer_rank(zuredi_util_mem 10)
zuredi_layer_rank(zuredi_util_qorm 10)
zuredi_layer_rank(zuredi_util_thread 10)
zuredi_layer_rank(zuredi_util_uuid 10)
zuredi_layer_rank(zuredi_util_core 10
    "assertions, Rational, Maybe and Replace belong to application support, but the core utilities are written with them")

# Application support (subsystem 2).
zuredi_layer_rank(zuredi_util_app 20)
zuredi_layer_rank(zuredi_util_cron 20)
zuredi_layer_rank(zuredi_util_logging 20)
zuredi_layer_rank(zuredi_util_process 20)
zuredi_layer_rank(zuredi_util_profile 20)
zuredi_layer_rank(zuredi_util_settings 20)
zuredi_layer_rank(zuredi_util_startup 20)
zuredi_layer_rank(zuredi_util_translations 20)
zuredi_layer_rank(zuredi_util_unix 20)
zuredi_layer_rank(zuredi_util_network 20
    "network helpers belong to the HTTP layer, but the start-up report lists the network interfaces")

# HTTP client and service-client base (subsystem 3).
zuredi_layer_rank(zuredi_util_json 30)
zuredi_layer_rank(zuredi_util_http 30)
zuredi_layer_rank(zuredi_util_rest 30)
zuredi_layer_rank(zuredi_util_resourcefiles 30)
zuredi_layer_rank(zuredi_records_servicedata 50
    "time intervals advance timecodes and the thumbnail configuration holds an aspect ratio, both media value types")

# Media value types (subsystem 5) and the encoding catalogue (subsystem 6).
zuredi_layer_rank(zuredi_media_core 50)
zuredi_layer_rank(zuredi_media_audio 50)
zuredi_layer_rank(zuredi_media_clipfiles 50)
zuredi_layer_rank(zuredi_media_pictures 55
    "pictures and their planes belong to subsystem 18, but every frame (media streams, 60) carries a picture; the band engine that the plane copy runs on comes with them")
zuredi_layer_rank(zuredi_media_encodings 60)
zuredi_layer_rank(zuredi_media_streams 60
    "stream information is a media value type, but it carries the catalogue's encoding descriptors")

# Search vocabulary (subsystem 39), ranked with the media value types it names: the clip-name
# tokens, the records and the custom-metadata configuration name fixed search fields by it.
zuredi_layer_rank(zuredi_records_searchfields 50
    "the search vocabulary needs only the media value types, and the clip-name tokens and the records name fixed fields by it")

zuredi_layer_rank(zuredi_records_aafimport 50
    "the metadata client fills the AAF reading model from the service's reply; the model needs only the media value types")

zuredi_layer_rank(zuredi_records_naming 50
    "the naming tokens (subsystem 3) tell custom metadata fields from the search vocabulary's fixed fields")

# Records (subsystems 7 to 11), ten times the subsystem of each folder's records.
zuredi_layer_rank(zuredi_records_base 70)
zuredi_layer_rank(zuredi_records_storage 70)
zuredi_layer_rank(zuredi_records_interchange 70)
zuredi_layer_rank(zuredi_records_logentries 80)
zuredi_layer_rank(zuredi_records_ingest 80
    "the source and sub-clip records (subsystem 7) live beside the channel records that list them")
zuredi_layer_rank(zuredi_records_assets 80
    "the essence and timeline thumbnail records (subsystem 9) live beside the file records they hold")
zuredi_layer_rank(zuredi_records_projects 80
    "the sequence embeds an asset and the sequence marker is a log entry (subsystem 8)")
zuredi_layer_rank(zuredi_records_searchresults 85
    "search results and sort records (subsystem 39) carry clip, sequence and project-entry records, and the custom-metadata settings (subsystem 10) store a sort order in their form")
zuredi_layer_rank(zuredi_records_ingestserver 85
    "the ingest server's channel, channel-group and codec records (subsystem 35) are carried by the custom-metadata configuration (subsystem 10)")
zuredi_layer_rank(zuredi_records_users 90)
zuredi_layer_rank(zuredi_records_transcripts 90)
zuredi_layer_rank(zuredi_records_mappings 100)
zuredi_layer_rank(zuredi_records_metadata 100)
zuredi_layer_rank(zuredi_records_mediaspaces 110)
zuredi_layer_rank(zuredi_records_proxies 110
    "proxy settings and links are records of subsystem 7, but clip locations name media spaces and their storage kinds")

# Service discovery, leader election and the message bus (subsystem 4) rank above the records
# (subsystems 7 to 11): the service monitor takes the site record. The service REST client
# (subsystem 3) builds on the service kinds and records of subsystem 4 and ranks with them.
zuredi_layer_rank(zuredi_services_records 115)
zuredi_layer_rank(zuredi_services_cluster 115)
zuredi_layer_rank(zuredi_services_netmon 115)
zuredi_layer_rank(zuredi_services_broadcast 115)
zuredi_layer_rank(zuredi_services_client 115)
zuredi_layer_rank(zuredi_services_consul 115)
zuredi_layer_rank(zuredi_services_leader 115)
zuredi_layer_rank(zuredi_services_amqp 115)
zuredi_layer_rank(zuredi_services_messages 115)
zuredi_layer_rank(zuredi_services_monitor 115)
# The server daemon's client (subsystem 28) ranks with the service monitor, whose remote-site
# provider asks a site's daemon for its announcement packets.
zuredi_layer_rank(zuredi_services_daemon 115)
zuredi_layer_rank(zuredi_services_metadata 120)

# Database access layer (subsystem 13).
zuredi_layer_rank(zuredi_database_core 130)
zuredi_layer_rank(zuredi_database_settings 130)
zuredi_layer_rank(zuredi_database_maps 130)
zuredi_layer_rank(zuredi_database_codecs 130)

# Live asset model (subsystem 14).
zuredi_layer_rank(zuredi_model_users 140)
zuredi_layer_rank(zuredi_model_assets 140)
zuredi_layer_rank(zuredi_model_mounts 140)
zuredi_layer_rank(zuredi_model_sequences 140)

# SQL table access (subsystems 31 to 34), and the live-model helpers that read those tables
# directly and so rank with the highest table they read. The tables call each other across
# subsystems, so their ranks follow the order of the calls: 305 for tables that need only the core
# and the records, then media spaces 310, assets 315, files and clip metadata 320, images and
# proxies 325, clips and markers 330, logging 335, projects 340.
zuredi_layer_rank(zuredi_database_aaf 305
    "the AAF and mob-id links belong to subsystem 31 (310), but they need only the database core and the mob-id records, and the clips (330) and the live model's AAF files read them")
zuredi_layer_rank(zuredi_database_vendordata 305
    "vendor data belongs to subsystem 34, but the assets (315) and collections read and write it; it needs only the database core and the records")
zuredi_layer_rank(zuredi_database_capture 130
    "the live clip reads the clips of its capture; these reads need only the database core")
zuredi_layer_rank(zuredi_database_essences 130
    "the video, audio and data essences belong to subsystems 31 and 32, but the capture library (130) reads the start timecode of a capture's first clip from them; they need only the database core, the key-value maps and the records")
zuredi_layer_rank(zuredi_database_assettable 130
    "the asset table belongs to subsystem 31 (310), but the capture library (130) raises the revisions of its clips' assets; these statements need only the database core")
zuredi_layer_rank(zuredi_database_clips 330
    "above every table it writes: assets (315), files and clip metadata (320), proxies (325)")
zuredi_layer_rank(zuredi_database_files 320)
zuredi_layer_rank(zuredi_database_clipmetadata 320
    "the clip metadata belongs to subsystem 32; it needs only the database core and the asset revision (130), and the clips (330) read it")
zuredi_layer_rank(zuredi_database_users 305
    "users and groups belong to subsystem 33, but the media spaces (310) and the assets (315) read owners, groups and rights from them; they need only the database core")
zuredi_layer_rank(zuredi_database_sites 305
    "sites belong to subsystem 33, but the media spaces (310) and the assets (315) link sites; they need only the database core and the site records")
zuredi_layer_rank(zuredi_database_custom 305
    "the custom fields belong to subsystem 33, but the assets (315), clips and markers (330) write their custom values through them; they need only the database core and the records")
zuredi_layer_rank(zuredi_database_keb 305
    "archive backups belong to subsystem 31, but the media-space locations (310) and the file table (320) read them; they need only the database core and the records")
zuredi_layer_rank(zuredi_database_mediaspaces 310
    "the media spaces belong to subsystem 33, but their locations are read by the assets (315) and files (320); they read users, groups, sites and backups (305)")
zuredi_layer_rank(zuredi_database_projects 340)
zuredi_layer_rank(zuredi_model_assetlookups 330
    "the live clips' database lookups belong to the live asset model, but they read the file and clip tables (320, 330)")
zuredi_layer_rank(zuredi_model_messages 330
    "the message handlers belong to the live asset model, but the file messages find their clips in the clip table (330)")
zuredi_layer_rank(zuredi_model_aaf 310
    "the AAF files of drags belong to the live asset model, but they read the AAF links of the asset tables (305)")
zuredi_layer_rank(zuredi_model_projects 340
    "the project helpers belong to the live asset model, but they read the user and project tables (330, 340)")
zuredi_layer_rank(zuredi_model_custom 330
    "the custom fields belong to the live asset model, but they read the custom-field tables (330)")


# RPC client and server stubs (subsystem 27) and the archive restore records (subsystem 28) that
# the archive interface carries.
zuredi_layer_rank(zuredi_services_rpc 270
    "the RPC connection settings belong to the application (subsystem 30), but every server session configures its client object with them before the start-up is built")
zuredi_layer_rank(zuredi_services_iadmin 270)
zuredi_layer_rank(zuredi_services_iingest 270)
zuredi_layer_rank(zuredi_services_keb 280)
zuredi_layer_rank(zuredi_services_ikeb 280
    "the archive stub (subsystem 27) streams the archive restore records (subsystem 28)")
zuredi_layer_rank(zuredi_services_admin 280)

# Pictures and pixel conversion (subsystem 18): the conversion kernels.
zuredi_layer_rank(zuredi_media_kernels 180)
zuredi_layer_rank(zuredi_media_codeckit 180
    "the codec kit's colour converter serves the picture converters of subsystem 18 first; the external-codec decoders join it later")
zuredi_layer_rank(zuredi_media_pictures_utils 185
    "the picture converters and utilities belong to subsystem 18 but dispatch to its kernels and to the codec kit (180)")

# Media reading framework (subsystem 19): containers, streams, packets and decoder interfaces,
# and the decoders that need no codec kit.
zuredi_layer_rank(zuredi_media_readers 190)
zuredi_layer_rank(zuredi_media_decoders 190)
zuredi_layer_rank(zuredi_media_containers 190)
zuredi_layer_rank(zuredi_media_r3d 190)

# External-codec decoders (subsystem 23): the codec-kit wrappers and the FFmpeg pieces.
zuredi_layer_rank(zuredi_media_mainconcept 230)
zuredi_layer_rank(zuredi_media_ffmpeg 230)
zuredi_layer_rank(zuredi_media_dnx 230)

# The registration fills the reading framework's tables with the containers and decoders of
# every media library, so it ranks above all of them.
zuredi_layer_rank(zuredi_media_registration 235
    "it registers the containers and decoders of the reading framework (190), the MXF containers (210), the MOV containers (220) and the external-codec decoders (230)")

# MXF parser (subsystem 20).
zuredi_layer_rank(zuredi_media_mxf 200)

# MXF containers and essence tables (subsystem 21): the streams over the parser's packet readers
# and the encoding matcher.
zuredi_layer_rank(zuredi_media_mxfcontainers 210)
zuredi_layer_gui(zuredi_media_mxfcontainers "through the reading framework's stream interfaces")

# Widget kit, style and shortcuts (subsystem 25); time and token widgets (subsystem 26). The
# kit links nothing of the asset entries, log entries and markers (subsystems 15 to 17): their
# panels live in the application and use the kit from above.
zuredi_layer_rank(zuredi_ui_modal 250)
zuredi_layer_rank(zuredi_ui_resources 250)
zuredi_layer_rank(zuredi_ui_shortcuts 250)
zuredi_layer_rank(zuredi_ui_style 250)
zuredi_layer_rank(zuredi_ui_widgets 250)
# The item-model exporter (subsystem 43) turns the rows of any list into text and HTML pages for
# drags.
zuredi_layer_rank(zuredi_ui_modelexport 250
    "it needs only Qt Widgets, Qt Xml and the document helpers (10); the drag export (352) answers the seam's HTML export with it")
zuredi_layer_rank(zuredi_ui_time 260)
zuredi_layer_rank(zuredi_ui_tokens 260)
zuredi_layer_rank(zuredi_services_serverfolders 115)
zuredi_layer_rank(zuredi_ui_serverfolders 250
    "the server directory tree model belongs to subsystem 29, but the widget kit's server directory tree shows it")
zuredi_layer_rank(zuredi_ui_preview 250
    "the preview controller belongs to the application (300), but the widget kit's ingest display widget plays through it")
zuredi_layer_rank(zuredi_ui_timeline 260)

# MOV/MP4 reader (subsystem 22): atoms, sample tables, tracks, the movie reader and the MOV
# encoding table.
zuredi_layer_rank(zuredi_media_mov 220)
# The MOV container with its streams and the AVC and HEVC byte-stream transformers.
zuredi_layer_rank(zuredi_media_movcontainers 220)
zuredi_layer_gui(zuredi_media_movcontainers "through the reading framework's stream interfaces")

# The H.264 NAL unit parser belongs to the external-codec decoders (subsystem 23).
zuredi_layer_rank(zuredi_media_h264 215
    "the H.264 NAL unit parser belongs to the external-codec decoders (230), but it needs only memory sections, and the MOV containers' AVC transformer (220) reads NAL units with it")

# Lower libraries with GUI dependencies.
zuredi_layer_gui(zuredi_util_icons "the desktop's file icons come from the icon theme and the widget style")
zuredi_layer_gui(zuredi_util_images "images and pixmaps")
zuredi_layer_gui(zuredi_media_streams "file data results carry their thumbnail as an image")
zuredi_layer_gui(zuredi_media_pictures "a picture can be made from an image (QImage)")
zuredi_layer_gui(zuredi_media_kernels "through the pictures they convert")
zuredi_layer_gui(zuredi_media_pictures_utils "pictures are turned into images (QImage)")
zuredi_layer_gui(zuredi_media_mxf "the details reader builds the stream descriptors of the media streams")
zuredi_layer_gui(zuredi_media_mov "palettised video tracks hand out the picture kit's colour tables")
zuredi_layer_gui(zuredi_media_readers "decoders hand out pictures and containers thumbnails (QImage)")
zuredi_layer_gui(zuredi_media_decoders "through the decoder interfaces")
zuredi_layer_gui(zuredi_media_containers "through the container interfaces")
zuredi_layer_gui(zuredi_media_r3d "through the container and decoder interfaces")
zuredi_layer_gui(zuredi_media_registration "through the decoders it registers")
zuredi_layer_gui(zuredi_media_mainconcept "through the pictures the kit frames carry and the packets of the reading framework")
zuredi_layer_gui(zuredi_media_ffmpeg "through the reading framework's opener and the encodings")
zuredi_layer_gui(zuredi_media_dnx "through the pictures it decodes into")
zuredi_layer_gui(zuredi_records_base "records carry colours (QColor) and thumbnails (QImage)")
zuredi_layer_gui(zuredi_records_interchange "markers carry their colour (QColor)")
zuredi_layer_gui(zuredi_records_aafimport "AAF markers carry their colour (QColor)")
zuredi_layer_gui(zuredi_records_logentries "through the record base")
zuredi_layer_gui(zuredi_records_assets "through the record base")
zuredi_layer_gui(zuredi_records_mappings "through the record base")
zuredi_layer_gui(zuredi_records_projects "projects and sequence entries carry thumbnails (QImage)")
zuredi_layer_gui(zuredi_records_storage "through the record base")
zuredi_layer_gui(zuredi_records_ingest "channels carry a colour (QColor)")
zuredi_layer_gui(zuredi_records_searchresults "hits carry a marker colour (QColor) and their records")
zuredi_layer_gui(zuredi_records_ingestserver "channel groups carry a colour (QColor)")
zuredi_layer_gui(zuredi_records_metadata "allowed values carry their thumbnail picture (QImage)")
zuredi_layer_gui(zuredi_records_users "through the record base; users and groups carry a thumbnail image")
zuredi_layer_gui(zuredi_records_transcripts "through the record base; speakers carry a colour")
zuredi_layer_gui(zuredi_records_mediaspaces "through the record base")
zuredi_layer_gui(zuredi_records_proxies "through the record base")
zuredi_layer_gui(zuredi_database_core "colours are stored as database values")
zuredi_layer_gui(zuredi_database_settings "through the database core")
zuredi_layer_gui(zuredi_database_maps "through the database core")
zuredi_layer_gui(zuredi_database_codecs "through the database core")
zuredi_layer_gui(zuredi_database_aaf "through the database core and the mob-id records")
zuredi_layer_gui(zuredi_database_vendordata "through the database core and the record base")
zuredi_layer_gui(zuredi_database_clips "through the database core")
zuredi_layer_gui(zuredi_database_files "through the database core")
zuredi_layer_gui(zuredi_database_users "through the database core and the user records")
zuredi_layer_gui(zuredi_database_sites "sites carry a colour (QColor); through the database core")
zuredi_layer_gui(zuredi_database_projects "through the database core and the project records")
zuredi_layer_gui(zuredi_database_capture "through the database core")
zuredi_layer_gui(zuredi_database_essences "through the database core")
zuredi_layer_gui(zuredi_database_clipmetadata "through the database core and the clip records")
zuredi_layer_gui(zuredi_database_assettable "through the database core")
zuredi_layer_gui(zuredi_database_custom "through the database core and the custom field records")
zuredi_layer_gui(zuredi_database_mediaspaces "through the database core and the media-space records")
zuredi_layer_gui(zuredi_database_keb "through the database core")
zuredi_layer_gui(zuredi_model_users "through the user record")
zuredi_layer_gui(zuredi_model_mounts "through the location and media-space records")
zuredi_layer_gui(zuredi_model_custom "scales the pictures of allowed values; through the custom field records")
zuredi_layer_gui(zuredi_model_aaf "through the database core")
zuredi_layer_gui(zuredi_model_messages "through the live asset model")
zuredi_layer_gui(zuredi_model_assetlookups "through the live asset model")
zuredi_layer_gui(zuredi_model_projects "through the database core and the project records")
zuredi_layer_gui(zuredi_services_monitor "the monitor takes the site record, which carries a colour")
zuredi_layer_gui(zuredi_services_daemon "through the record base of the configuration jobs and storage types")
zuredi_layer_gui(zuredi_services_metadata "thumbnails are decoded into QImage and QPixmap, and the records it exchanges carry them")
zuredi_layer_gui(zuredi_services_records "the service property stands on the property of the record base")
zuredi_layer_gui(zuredi_services_broadcast "through the service records")
zuredi_layer_gui(zuredi_services_client "through the service records")
zuredi_layer_gui(zuredi_services_leader "through the service records")
zuredi_layer_gui(zuredi_services_messages "through the service client")
zuredi_layer_gui(zuredi_model_assets "live assets carry thumbnails (QImage)")
zuredi_layer_gui(zuredi_model_sequences "sequences and their entries carry thumbnails (QImage)")

# Undo stack, command base and signal hub (subsystem 16); the commands join the logging and
# markers libraries.
zuredi_layer_rank(zuredi_model_undo 160)
zuredi_layer_gui(zuredi_model_undo "the undo stack and its commands are built on Qt's undo framework, which Qt 5 keeps in Qt Widgets")

# Custom metadata template provider (subsystem 43).
zuredi_layer_rank(zuredi_ui_customui 330
    "the template provider belongs to subsystem 43, but it holds the current template (Qorm::CustomConfiguration, zuredi_model_custom, 330)")

# Metadata import and export formats (subsystem 42) so far: the asset metadata record, the
# supplied scan metadata and the import entry points, which the asset entries hand out and the
# device store applies; the own XML, JSON and HTML documents and the shared conversions.
zuredi_layer_rank(zuredi_interchange_assetio 345
    "the asset entries and the device store (350) carry and apply its records; it needs only the records (110 at most)"
    "the resource URL prefix asks the service monitor (115) for the files host"
    "the AAF import asks the AAF links (305), files (320) and clips (330) directly for the clips an AAF reading names")
zuredi_layer_gui(zuredi_interchange_assetio "through the clip and log-entry records")

# Asset entries (subsystem 15): browser rows over the live assets, painted with their thumbnails.
zuredi_layer_rank(zuredi_model_entries 350
    "the browser stores and models of this library read the current metadata template (330) and the projects helpers (340)")
zuredi_layer_gui(zuredi_model_entries "entries carry their thumbnails and status icons as pixmaps")

# Capture markers of the asset database (subsystem 32), read with their custom values from the
# custom-field tables (330).
zuredi_layer_rank(zuredi_database_markers 330
    "the capture markers belong to subsystem 32, but they read their custom values from the custom-field tables (330)")
zuredi_layer_gui(zuredi_database_markers "markers carry a colour (QColor); through the database core")

# Log entries of captures with their comment threads and automatic names, and the merging of
# clips into a capture (subsystems 31 and 32).
zuredi_layer_rank(zuredi_database_logging 335
    "the log entries and the merge read and write the clip, capture and marker tables (330)")
zuredi_layer_gui(zuredi_database_logging "log entries carry a colour (QColor) and a thumbnail (QImage)")

# The search service's REST client (subsystem 39), which the asset data stores (350) ask for a
# setting; it needs only the service-client base (115) and the user record (90).
zuredi_layer_rank(zuredi_interchange_searchclient 345
    "the asset data stores (350) read a search-service setting with it; it needs only the service-client base and the user record")
zuredi_layer_gui(zuredi_interchange_searchclient "through the user record, which carries a thumbnail image")

# The scan service's REST client and the automation service's interface (subsystems 48 and 47),
# beside the search client: the browsers and the asset view (380) ask them; they need only the
# service-client base (115) and the media-space record.
zuredi_layer_rank(zuredi_interchange_scan 345
    "the media-space browser and the asset view (380) ask it; it needs only the service-client base")
zuredi_layer_gui(zuredi_interchange_scan "through the service records")
zuredi_layer_rank(zuredi_interchange_automation 345
    "the media-space browser and the asset view (380) ask it; it needs only the media-space record")
zuredi_layer_gui(zuredi_interchange_automation "through the media-space record")

# Asset data stores and their entry update thread (subsystem 15).
zuredi_layer_rank(zuredi_model_stores 350
    "the browser stores of subsystem 15 hold asset entries (350) and read capture markers and custom values (330)")
zuredi_layer_gui(zuredi_model_stores "entries carry their thumbnails as pixmaps")
zuredi_layer_gui(zuredi_interchange_devices "clip data carry thumbnails (QImage)")

# Camera-card structures and the device monitor (subsystem 41), so far what the device store
# asks of them: devices, their card assets and the monitor that keeps them.
zuredi_layer_rank(zuredi_interchange_devices 240
    "the device store (350) lists the devices' card clips and the preview controller of the widget kit's users asks the monitor, so it ranks below the kit (250); it reads card metadata into the media probe's results (190) with the catalogue's rates (60), and probes clips no card describes")

# Search descriptions (subsystem 39) and the search UI's results notifier and search thread
# (subsystem 40): what the browser stores (350) use.
zuredi_layer_rank(zuredi_records_searchdescription 110
    "search descriptions belong to subsystem 39, but the media-space listing is built from the media-space record (110), and the stores (350) hand descriptions on")
zuredi_layer_gui(zuredi_records_searchdescription "through the media-space record")
zuredi_layer_rank(zuredi_model_search 346
    "the search UI belongs to subsystem 40, but the browser stores (350) report through its notifier and drive its search thread, which talks through the search client (345)")

# Editing-application preference, marker palettes and the interchange XML writers (subsystem 44):
# below the widget kit, whose timeline and editors offer the palettes, and the browser models that
# read the preference.
zuredi_layer_rank(zuredi_interchange_nle 240
    "the widget kit's timeline (250) and the browser, logging and markers models offer its palettes; its writers need only the XML writer helpers and file helpers (10), the media values (50) and the clip record (80) of the ALE files")
zuredi_layer_gui(zuredi_interchange_nle "marker palettes are colours (QColor)")

# The drag export (subsystem 44): it fills the interchange records from live clips with the current
# template's fields (330) and, for drags of sequences and projects, reads the stored sequences'
# markers (350) and the project helpers (340); the start-up installs it behind the seam.
zuredi_layer_rank(zuredi_ui_dragfiles 352
    "the drag export reads the markers of stored sequences (350), the current template (330) and the project helpers (340)")
zuredi_layer_gui(zuredi_ui_dragfiles "through the live clips and the template provider")

# The AAF import dialog (subsystem 45): its relinking asks the AAF link, capture and clip tables
# (305 to 330) and the metadata client; the project view (385) opens it on a drop.
zuredi_layer_rank(zuredi_ui_aafdialog 360
    "above the search client (345) and the SQL lookups and project helpers (310 to 340) it links, below the project view (385) that opens it")
zuredi_layer_gui(zuredi_ui_aafdialog "a dialog of widgets")

# The drag export's seam (subsystem 44): the models call it, the drag export installs itself.
zuredi_layer_rank(zuredi_model_dragexport 345
    "the browser, logging and markers models (350 and above) ask it for interchange files; it needs only the live clips and sequences (140)")
zuredi_layer_gui(zuredi_model_dragexport "through the live clips and sequences")

# Media browser item models, sort model and drag (subsystem 15).
zuredi_layer_rank(zuredi_model_browser 355
    "the browser models of subsystem 15 show the stores' entries (350)")
zuredi_layer_gui(zuredi_model_browser "thumbnails and icons are pixmaps")

# The storage server's media-space cache, the media-space store with its mount state and status
# icons, and the storage-server directory (subsystem 36).
zuredi_layer_rank(zuredi_model_storage 350
    "it asks the admin client (280) with the current user's credentials; the browser models (355) paint its icons")
zuredi_layer_gui(zuredi_model_storage "the status icons are pixmaps")

# Small shared widgets (subsystem 30): the connector of buttons and actions, the warning sign,
# the unique-name delegate, rounded outlines and the stretched header column.
zuredi_layer_rank(zuredi_ui_shared 250
    "they belong to the application (300), but the widget kit's icon panel draws with the rounded outlines")

# Assets with their site and file links and asset collections of the asset database (subsystem
# 31), and the image table (subsystem 32).
zuredi_layer_rank(zuredi_database_assets 315
    "the asset table belongs to subsystem 31 (310), but it reads sites, custom values and vendor data (305)")
zuredi_layer_gui(zuredi_database_assets "through the database core and the asset records")
zuredi_layer_rank(zuredi_database_images 325
    "the image table and the image-sequence writes belong to subsystem 32; they read and write the assets (315) and the files and their media-space locations (320, 310)")
zuredi_layer_gui(zuredi_database_images "through the database core and the image records, which carry a preview thumbnail")

# Proxy files, their clip links and the proxy clean-up matching (subsystem 31).
zuredi_layer_rank(zuredi_database_proxies 325
    "proxy files belong to subsystem 31; the clean-up reads backups (305) and media-space locations (310), and the clips (330) link proxies")
zuredi_layer_gui(zuredi_database_proxies "through the database core and the location records")

# Application object (subsystem 30), ranked below the admin session (290): the session's message
# handler records an administrator's disconnection in it.
zuredi_layer_rank(zuredi_ui_application 285
    "the application object belongs to subsystem 30, but the admin session's message handler records an administrator's disconnection in it")

# Server sessions (subsystem 29): the managed RPC sessions and the admin session, whose feature
# queries the asset metadata model and panels (350 and above) ask.
zuredi_layer_rank(zuredi_ui_sessions 290
    "the server sessions belong to subsystem 29, but the asset metadata model and panels (350 and above) ask the admin session for the user's features and the installation's optional features")

# Archive restore (subsystem 46): the restore jobs above the archive session, the restore page and
# job browser above the drag export and the storage server that they use.
zuredi_layer_rank(zuredi_ui_restorejobs 292
    "the restore jobs belong to the archive restore (subsystem 46), but a job sends itself through the archive session (290), and the timeline (below the restore page) edits its entries")
zuredi_layer_rank(zuredi_ui_restore 352
    "the restore page belongs to subsystem 46, but its job model drags out through the drag-export seam (345) and its items list the storage server's media spaces (350)")

# Login dialogs and single sign-on (subsystem 29) with the package version (subsystem 30) that only
# the update offer orders by: above the admin session (290), whose connection and login they drive.
zuredi_layer_rank(zuredi_ui_login 295
    "the login dialogs belong to subsystem 29 with the admin session (290) they drive, and carry the application's package version, which only they use")

# Text zoom of the panels (subsystem 16): shared by the metadata, logging and markers panels and
# the browsers above the widget kit, so it ranks with the kit; it needs only Qt Widgets.
zuredi_layer_rank(zuredi_ui_textzoom 250
    "the text zoom belongs to the logging panel's subsystem (16), but the widget kit's users share it; it needs only Qt Widgets")

# Asset metadata model (subsystem 15): one entry's metadata as a table, with the sections the
# metadata panel filters; it asks the admin session (290) for the user's features.
zuredi_layer_rank(zuredi_ui_assetmetadata 350
    "the asset metadata model belongs to subsystem 15 with the other browser models, which show the asset entries (350)")


# The asset panels of subsystem 15, which live in the application (nothing lower creates them).
zuredi_layer_rank(zuredi_app_assets 360
    "the panels of subsystem 15 belong to the application; they show the asset entries (350) and read the asset tables (310, 320)")

# Clip and sequence markers (subsystem 17): marker entries and defaults, the marker register and
# its message handler, the markers of stored sequences; the logging library (16) links it.
zuredi_layer_rank(zuredi_model_markers 350
    "the markers belong to subsystem 17, but the markers model reads the current metadata template (330) and the sequence markers keep stored sequences (140) in step with the metadata service")

# Log-list entries and the log-data provider (subsystem 16).
zuredi_layer_rank(zuredi_model_logging 350
    "the log entries belong to subsystem 16, but the provider takes the current template's custom columns (zuredi_ui_customui, 330) and the logging library links the markers library (350)")

# Preview players (subsystem 24): the interfaces the panels hold, the player thread and the media
# player widget over the inputs, displays and audio output of the same subsystem.
zuredi_layer_rank(zuredi_playback_players 242
    "the player thread and the media player widget drive the frame inputs, displays and audio output of their own subsystem (240)")
zuredi_layer_gui(zuredi_playback_players "the preview hands out the picture it shows (QImage), and the media player widget is a widget")
zuredi_layer_rank(zuredi_playback_cache 240)
zuredi_layer_gui(zuredi_playback_cache "through the reading framework's opener")
zuredi_layer_rank(zuredi_playback_inputs 240)
zuredi_layer_gui(zuredi_playback_inputs "frames carry the reading framework's pictures")
zuredi_layer_rank(zuredi_playback_display 240)
zuredi_layer_gui(zuredi_playback_display "the displays are widgets, one of them an OpenGL widget")
zuredi_layer_rank(zuredi_playback_audio 240)
zuredi_layer_gui(zuredi_playback_audio "the audio pump reads sound through the reading framework, whose readers hand out pictures")


# The logging panel, its delegate and the source and tape strip (subsystem 16).
zuredi_layer_rank(zuredi_app_logging 360
    "the panels of subsystem 16 belong to the application; they show the logging model (350)")

# The predefined markers and their settings page (subsystem 17).
zuredi_layer_rank(zuredi_app_markers 360
    "the predefined markers belong to subsystem 17, but they are the application's: the main window's buttons and the settings dialog's page; the page takes the default marker colour (350); the markers panel takes the log import dialog of the logging panel (360), its twin")

# The logging-panel action handler of the widget kit carries its commands out on the log and marker
# lists the panels register.
zuredi_layer_rank(zuredi_ui_loggingactions 360
    "a command of the widget kit (subsystem 25), but it acts on the log and marker lists of subsystems 16 and 17 (350)")

# The timeline controller (subsystem 37), so far in its least form: the range shown, and in, out,
# trim and marker commands at the player's time, pushed on the undo stack.
zuredi_layer_rank(zuredi_ui_timelineediting 370)

# The logging preview panel and the player actions (subsystem 30): the application ranks above
# the libraries it joins, here the timeline controller (370).
zuredi_layer_rank(zuredi_app_preview 375
    "the application ranks above the libraries it joins: the preview panel holds the timeline controller (370)")

# The metadata dialogs (subsystem 43) that take asset entries (350) and that the asset views (380) open.
zuredi_layer_rank(zuredi_ui_metadatadialogs 360)
# Asset deletion (subsystem 38): the asset view (380) opens its dialogs; it deletes through the
# archive session (290), the SQL tables and the storage server (350).
zuredi_layer_rank(zuredi_ui_assetdelete 375 "the asset view (380) opens it; it takes the storage server's spaces (350)")
# The asset and media-space browsers (subsystem 38) and the search page (subsystem 40).
zuredi_layer_rank(zuredi_ui_assetbrowsers 380)
# The directory, device and tape browsers (subsystem 38): components beside the asset browser.
zuredi_layer_rank(zuredi_ui_browsers 380 "components for a host window beside the asset browser; they read the database core (130)")
# The proxy download dialog (subsystem 38), which the asset and project views open.
zuredi_layer_rank(zuredi_ui_proxydownload 380 "the asset view (380) and the project view (385) open the dialog; it needs the entries (350) and the shared widgets (250)")
# The merge-clips dialog (subsystem 38), which the asset view opens.
zuredi_layer_rank(zuredi_ui_mergeclips 380 "the asset view (380) opens the dialog; it needs the entries (350), the time widgets and the logging tables")
# The project browser (subsystem 37): its context menu opens the proxy download dialog (380).
zuredi_layer_rank(zuredi_ui_projects 385)
zuredi_layer_rank(zuredi_ui_searchpage 400)

# The media browser panel (subsystem 30): the application ranks above the libraries it joins,
# here the search page (400).
zuredi_layer_rank(zuredi_app_mediabrowser 405
    "the application ranks above the libraries it joins: the media browser panel holds the search page (400)")

# The custom fields panel (subsystem 30): value panels over the log list (350) and the current
# template (330).
zuredi_layer_rank(zuredi_app_customfields 360
    "the panels of the application rank above the log list (350) they edit")

# The ingest job and its nested records (subsystem 35).
zuredi_layer_rank(zuredi_records_ingestjobs 350
    "output locations carry media-space records (110), which the ingest records (85) cannot link")
zuredi_layer_gui(zuredi_records_ingestjobs "through the record base and the media-space records")
# The ingest server's REST client (subsystem 35), and the registry of ingest servers (subsystem 36)
# in its least form.
zuredi_layer_rank(zuredi_ingest_client 350)
zuredi_layer_gui(zuredi_ingest_client "capture thumbnails are decoded into images (QImage); through the ingest records")
# The device-control client (subsystem 35), which switches the routers that feed ingest inputs.
zuredi_layer_rank(zuredi_ingest_devicecontrol 350)
zuredi_layer_gui(zuredi_ingest_devicecontrol "through the service client")
zuredi_layer_rank(zuredi_ingest_servers 360)
zuredi_layer_gui(zuredi_ingest_servers "through the ingest client")
zuredi_layer_rank(zuredi_ingest_sourcebrowser 360)
zuredi_layer_gui(zuredi_ingest_sourcebrowser "a list view of the live sources")
# Capture jobs and the channel and output configurations of a capture channel (subsystem 36).
zuredi_layer_rank(zuredi_ingest_capture 365
    "it holds ingest server proxies of the registry (360) and reads the template of the custom-field editors (330)")
zuredi_layer_gui(zuredi_ingest_capture "through the template provider and the job thumbnails")

# The live previews of ingest servers (subsystem 36): controls of the media player widget that
# hold ingest server proxies (360) and a capture configuration (365). The preview controller
# (250) makes them through its player factory, which the start-up replaces with theirs.
zuredi_layer_rank(zuredi_ingest_previews 370)
zuredi_layer_gui(zuredi_ingest_previews "they drive the media player widget")

# The job file of capture jobs (subsystem 36).
zuredi_layer_rank(zuredi_ingest_jobfile 360)

# The capture view of live logging (subsystem 30), in the application.
zuredi_layer_rank(zuredi_app_capture 360
    "the capture view belongs to the application; it lists the captures of the ingest server registry (360)")

# The settings dialog (subsystem 30).
zuredi_layer_rank(zuredi_app_settings 365
    "the settings dialog belongs to the application (300), but it holds the predefined-markers page (360)")

# The main window (subsystem 30).
zuredi_layer_rank(zuredi_app_mainwindow 410
    "the main window belongs to the application (300), but it opens the settings dialog (365) and hosts the panels, the highest of them the media browser panel (405)")

# The program's start-up (subsystem 30).
zuredi_layer_rank(zuredi_app_zuredi 420
    "the start-up belongs to the application (300), but it opens the main window (410)")

# The sequence model (subsystem 37): a table over a live sequence (140) and the log drag payloads
# (350), beside the timeline controller; the project model's drops (385) use it.
zuredi_layer_rank(zuredi_ui_sequences 370)
zuredi_layer_rank(zuredi_model_customui 330)
zuredi_layer_rank(zuredi_model_preview 140)
zuredi_layer_gui(zuredi_model_preview "a preview hands out the picture it shows (QImage)")
