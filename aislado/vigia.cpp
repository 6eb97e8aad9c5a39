// The checker's helper around each run of a program that is not ours (learners/
// aislamiento.py builds its command lines). Two steps, one binary, libc calls only:
//
//   vigia fuera [--cgroup DIR]... [--fsize N] [--as N] [--uid U --gid G] [--exec PATH --informe FD]
//   -- ORDEN...
//     run by the checker: joins the run's cgroups, lowers the per-process limits (soft
//     and hard, never above what it inherited), drops root for uid U, then execs ORDEN
//     (bubblewrap, or the program itself where there is no sandbox). The checker's own
//     limits and cgroup stay untouched. With --exec, PATH is run with ORDEN as its argv
//     (where there is no sandbox), and "exec ERRNO" written on FD if it cannot be.
//
//   vigia dentro FD [--nproc N] -- PROGRAMA ARGS...
//     the sandbox's first process (bwrap --as-pid-1, the init of its PID namespace, which
//     nothing inside can kill or stop): caps the processes of the run's user namespace,
//     starts the program, reaps whatever is orphaned, and when the program ends writes on
//     FD exactly how: "exit N", "signal N", or "exec ERRNO" when it could not start. The
//     program never holds FD, so it cannot forge that line. The program gets no file
//     locks (flock, fcntl's record locks: ENOLCK): the device nodes a sandbox shows are
//     the machine's own, and a lock on one would be seen by a run of another submission.
#include <fcntl.h>
#include <grp.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cerrno>
#include <csignal>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

[[noreturn]] void fallo(const char* que) {
    std::fprintf(stderr, "vigia: %s: %s\n", que, std::strerror(errno));
    std::_Exit(125);
}

long numero(const char* texto) {
    char* fin = nullptr;
    errno = 0;
    const long n = std::strtol(texto, &fin, 10);
    if (errno || fin == texto || *fin) {
        std::fprintf(stderr, "vigia: not a number: %s\n", texto);
        std::_Exit(125);
    }
    return n;
}

// Lowers a limit to `valor`, soft and hard (the program cannot raise it back), keeping a
// lower one it inherited.
void bajar(int recurso, long valor) {
    rlimit r{};
    if (getrlimit(recurso, &r) != 0) fallo("getrlimit");
    const auto v = static_cast<rlim_t>(valor);
    if (r.rlim_max == RLIM_INFINITY || v < r.rlim_max) r.rlim_max = v;
    if (r.rlim_cur == RLIM_INFINITY || r.rlim_cur > r.rlim_max) r.rlim_cur = r.rlim_max;
    if (setrlimit(recurso, &r) != 0) fallo("setrlimit");
}

void escribir(const char* ruta, const char* texto) {
    const int fd = open(ruta, O_WRONLY | O_CLOEXEC);
    if (fd < 0 || write(fd, texto, std::strlen(texto)) < 0) fallo(ruta);
    close(fd);
}

void informar(int fd, const char* que, int n) {
    char linea[64];
    const int largo = std::snprintf(linea, sizeof linea, "%s %d\n", que, n);
    if (write(fd, linea, static_cast<size_t>(largo)) < 0) {
        // The checker is gone: nobody to tell.
    }
}

int fuera(int argc, char** argv) {
    long uid = -1, gid = -1;
    const char* ejecutable = nullptr;
    int informe = -1;
    int i = 2;
    for (; i < argc && std::strcmp(argv[i], "--") != 0; i += 2) {
        if (i + 1 >= argc) break;
        const char* opcion = argv[i];
        const char* valor = argv[i + 1];
        if (!std::strcmp(opcion, "--cgroup")) {
            char ruta[4096];
            std::snprintf(ruta, sizeof ruta, "%s/cgroup.procs", valor);
            escribir(ruta, "0");
        } else if (!std::strcmp(opcion, "--fsize")) {
            bajar(RLIMIT_FSIZE, numero(valor));
        } else if (!std::strcmp(opcion, "--as")) {
            bajar(RLIMIT_AS, numero(valor));
        } else if (!std::strcmp(opcion, "--uid")) {
            uid = numero(valor);
        } else if (!std::strcmp(opcion, "--exec")) {
            ejecutable = valor;
        } else if (!std::strcmp(opcion, "--informe")) {
            informe = static_cast<int>(numero(valor));
        } else if (!std::strcmp(opcion, "--gid")) {
            gid = numero(valor);
        } else {
            std::fprintf(stderr, "vigia: unknown option %s\n", opcion);
            return 125;
        }
    }
    if (i + 1 >= argc) {
        std::fprintf(stderr, "vigia: nothing to run\n");
        return 125;
    }
    bajar(RLIMIT_CORE, 0);
    if (gid >= 0 &&
        (setgroups(0, nullptr) != 0 ||
         setresgid(static_cast<gid_t>(gid), static_cast<gid_t>(gid), static_cast<gid_t>(gid)) != 0))
        fallo("setgid");
    if (uid >= 0 &&
        setresuid(static_cast<uid_t>(uid), static_cast<uid_t>(uid), static_cast<uid_t>(uid)) != 0)
        fallo("setuid");
    if (ejecutable) {
        if (informe >= 0 && fcntl(informe, F_SETFD, FD_CLOEXEC) != 0) fallo("report descriptor");
        execv(ejecutable, argv + i + 1);
        if (informe >= 0) informar(informe, "exec", errno);
        fallo(ejecutable);
    }
    execvp(argv[i + 1], argv + i + 1);
    fallo(argv[i + 1]);
}

// No file locks for the program: flock, and fcntl's commands that take a record lock,
// fail with ENOLCK. A 64-bit program may also call through the 32-bit entry (x86's, or
// ARM's on a 64-bit ARM), whose numbers are filtered too; x32's calls are all refused.
// Returns false where the kernel takes no filter.
bool sinCerrojos() {
#if defined(__x86_64__) || defined(__aarch64__)
#if defined(__x86_64__)
    constexpr unsigned propia = AUDIT_ARCH_X86_64, de32 = AUDIT_ARCH_I386, x32 = 0x40000000;
#else
    constexpr unsigned propia = AUDIT_ARCH_AARCH64, de32 = AUDIT_ARCH_ARM, x32 = 0xffffffff;
#endif
    constexpr unsigned flock32 = 143, fcntl32 = 55,
                       fcntl64 = 221;  // the same on both 32-bit entries
    constexpr unsigned nr = offsetof(seccomp_data, nr);
    constexpr unsigned arch = offsetof(seccomp_data, arch);
    constexpr unsigned orden = offsetof(seccomp_data, args) + sizeof(__u64);  // args[1]'s low half
    static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__);
    const auto cargar = [](unsigned desde) {
        return sock_filter BPF_STMT(BPF_LD | BPF_W | BPF_ABS, desde);
    };
    const auto si = [](unsigned valor, unsigned char saltoSi, unsigned char saltoNo) {
        return sock_filter BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, valor, saltoSi, saltoNo);
    };
    // Each jump counts the instructions it skips; the targets are named at the right.
    sock_filter programa[] = {
        cargar(arch),                                     // 0
        si(propia, 0, 4),                                 // 1: else 6
        cargar(nr),                                       // 2
        BPF_JUMP(BPF_JMP | BPF_JGE | BPF_K, x32, 15, 0),  // 3: x32, refused (19)
        si(SYS_flock, 14, 0),                             // 4: refused (19)
        si(SYS_fcntl, 5, 12),                             // 5: its command (11); else allowed (18)
        si(de32, 0, 11),                                  // 6: else allowed (18)
        cargar(nr),                                       // 7
        si(flock32, 10, 0),                               // 8: refused (19)
        si(fcntl32, 1, 0),                                // 9: its command (11)
        si(fcntl64, 0, 7),                                // 10: else allowed (18)
        cargar(orden),                                    // 11
        si(F_SETLK, 6, 0),                                // 12: refused (19)
        si(F_SETLKW, 5, 0),                               // 13
        si(13, 4, 0),                                     // 14: F_SETLK64 of a 32-bit entry
        si(14, 3, 0),                                     // 15: F_SETLKW64
        si(F_OFD_SETLK, 2, 0),                            // 16
        si(F_OFD_SETLKW, 1, 0),                           // 17
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),     // 18
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | ENOLCK),  // 19
    };
    const sock_fprog filtro{static_cast<unsigned short>(sizeof programa / sizeof programa[0]),
                            programa};
    return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
           prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &filtro) == 0;
#else
    return true;  // no filter written for this processor
#endif
}

int dentro(int argc, char** argv) {
    if (argc < 4) return 125;
    const int fd = static_cast<int>(numero(argv[2]));
    int i = 3;
    if (i + 1 < argc && !std::strcmp(argv[i], "--nproc")) {
        bajar(RLIMIT_NPROC, numero(argv[i + 1]));
        i += 2;
    }
    if (i + 1 >= argc || std::strcmp(argv[i], "--") != 0) return 125;
    char** orden = argv + i + 1;
    if (fcntl(fd, F_SETFD, FD_CLOEXEC) != 0) fallo("report descriptor");
    int tubo[2];  // the program's exec, or its errno when it failed
    if (pipe2(tubo, O_CLOEXEC) != 0) fallo("pipe");
    const pid_t hijo = fork();
    if (hijo < 0) {
        informar(fd, "exec", errno);
        return 125;
    }
    if (hijo == 0) {
        close(tubo[0]);
        if (sinCerrojos()) execvp(orden[0], orden);
        const int e = errno;
        if (write(tubo[1], &e, sizeof e) < 0) {
        }
        _exit(127);
    }
    close(tubo[1]);
    int e = 0;
    ssize_t leido;
    while ((leido = read(tubo[0], &e, sizeof e)) < 0 && errno == EINTR) {
    }
    close(tubo[0]);
    if (leido == static_cast<ssize_t>(sizeof e)) {
        informar(fd, "exec", e);
        return 127;
    }
    for (;;) {  // as the namespace's init, every orphan is reaped here
        int estado = 0;
        const pid_t uno = wait(&estado);
        if (uno < 0) {
            if (errno == EINTR) continue;
            fallo("wait");
        }
        if (uno != hijo) continue;
        if (WIFSIGNALED(estado)) {
            informar(fd, "signal", WTERMSIG(estado));
            return 128 + WTERMSIG(estado);
        }
        informar(fd, "exit", WEXITSTATUS(estado));
        return WEXITSTATUS(estado);  // the namespace and all that is left in it end here
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 2 && !std::strcmp(argv[1], "fuera")) return fuera(argc, argv);
    if (argc >= 2 && !std::strcmp(argv[1], "dentro")) return dentro(argc, argv);
    std::fprintf(stderr, "vigia: used by the ejercicios checker only\n");
    return 125;
}
